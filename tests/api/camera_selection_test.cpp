// The frame every export shares: camera counts, handles, the current camera and
// the guard of a camera that was never opened. No camera is attached here.
#include <gtest/gtest.h>

#include "api/library.h"
#include "tarvo.h"

namespace {

class CameraSelection : public ::testing::Test {
 protected:
  void SetUp() override { tarvo::ResetLibraryForTesting(); }
};

TEST_F(CameraSelection, NoCardsMeansNoCamerasAndNoHandles) {
  int32_t count = -1;
  ASSERT_EQ(GetAvailableCameras(&count), ST_SUCCESS);
  EXPECT_EQ(count, 0);
  int32_t handle = 0;
  EXPECT_EQ(GetCameraHandle(0, &handle), ST_ARG1_INVALID);
  EXPECT_EQ(SetCurrentCamera(100), ST_ARG1_INVALID);
}

TEST_F(CameraSelection, CurrentCameraWithoutHandleIsZero) {
  int32_t handle = -1;
  ASSERT_EQ(GetCurrentCamera(&handle), ST_SUCCESS);
  EXPECT_EQ(handle, 0);
  EXPECT_EQ(SetCurrentCamera(0), ST_ARG1_INVALID);
}

TEST_F(CameraSelection, NullPointersAnswerTheirArgumentPosition) {
  EXPECT_EQ(GetAvailableCameras(nullptr), ST_ARG1_INVALID);
  EXPECT_EQ(GetCurrentCamera(nullptr), ST_ARG1_INVALID);
  EXPECT_EQ(GetNumberDevices(nullptr), ST_ARG1_INVALID);
}

TEST_F(CameraSelection, OlderSingleDeviceInterface) {
  int32_t count = 0;
  ASSERT_EQ(GetNumberDevices(&count), ST_SUCCESS);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(SelectDevice(0), ST_SUCCESS);
  EXPECT_EQ(SelectDevice(1), ST_ARG1_INVALID);
  int32_t id = -1;
  // GetID needs an opened camera before anything else.
  EXPECT_EQ(GetID(0, &id), ST_NOT_INITIALIZED);
  EXPECT_EQ(GetID(1, nullptr), ST_NOT_INITIALIZED);
}

TEST_F(CameraSelection, ShutDownOfACameraNeverOpenedSucceeds) {
  EXPECT_EQ(ShutDown(), ST_SUCCESS);
  int32_t id = 0;
  EXPECT_EQ(GetID(0, &id), ST_NOT_INITIALIZED);
}

}  // namespace
