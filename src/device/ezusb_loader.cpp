#include "device/ezusb_loader.h"

#include <algorithm>
#include <array>

namespace tarvo {
namespace {

// The loader, in 8051 code for the EZ-USB (FX2) core. It runs from reset with
// interrupts off and the core still answering the standard requests; it polls
// for a setup packet, takes only vendor "out" request 0xA3, and copies the
// request's data, packet by packet from EP0BUF, to external RAM from the
// address in wValue (through the second data pointer). Then it acknowledges
// the status stage and waits for the next request. Any other request is left
// alone.
//
//   Registers: USBIRQ 0xE65D (bit 0 SUDAV, write 1 to clear), SETUPDAT 0xE6B8,
//   EP0BCL 0xE68B, EP0CS 0xE6A0 (bit 1 BUSY, bit 7 HSNAK), EP0BUF 0xE740,
//   SFRs DPL1 0x84, DPH1 0x85, DPS 0x86 (bit 0 selects the data pointer).
//   R5:R4 hold the bytes still to come (low:high), R3 the packet's count.
//
//   addr  bytes      label   instruction
//   0000  90 E6 5D   start:  MOV  DPTR,#USBIRQ
//   0003  E0         wait:   MOVX A,@DPTR
//   0004  30 E0 FC           JNB  ACC.0,wait         ; no setup packet yet
//   0007  74 01              MOV  A,#01h
//   0009  F0                 MOVX @DPTR,A            ; clear SUDAV
//   000A  90 E6 B8           MOV  DPTR,#SETUPDAT
//   000D  E0                 MOVX A,@DPTR            ; bmRequestType
//   000E  B4 40 EF           CJNE A,#40h,start       ; vendor, host to device
//   0011  A3                 INC  DPTR
//   0012  E0                 MOVX A,@DPTR            ; bRequest
//   0013  B4 A3 EA           CJNE A,#0A3h,start
//   0016  A3                 INC  DPTR
//   0017  E0                 MOVX A,@DPTR            ; wValue low
//   0018  F5 84              MOV  DPL1,A
//   001A  A3                 INC  DPTR
//   001B  E0                 MOVX A,@DPTR            ; wValue high
//   001C  F5 85              MOV  DPH1,A             ; DPTR1 = target address
//   001E  A3                 INC  DPTR               ; skip wIndex
//   001F  A3                 INC  DPTR
//   0020  A3                 INC  DPTR
//   0021  E0                 MOVX A,@DPTR            ; wLength low
//   0022  FD                 MOV  R5,A
//   0023  A3                 INC  DPTR
//   0024  E0                 MOVX A,@DPTR            ; wLength high
//   0025  FC                 MOV  R4,A
//   0026  EC         packet: MOV  A,R4
//   0027  4D                 ORL  A,R5
//   0028  60 2A              JZ   done               ; every byte written
//   002A  90 E6 8B           MOV  DPTR,#EP0BCL
//   002D  E4                 CLR  A
//   002E  F0                 MOVX @DPTR,A            ; arm EP0 for the next packet
//   002F  90 E6 A0           MOV  DPTR,#EP0CS
//   0032  E0         busy:   MOVX A,@DPTR
//   0033  20 E1 FC           JB   ACC.1,busy         ; until the packet is in
//   0036  90 E6 8B           MOV  DPTR,#EP0BCL
//   0039  E0                 MOVX A,@DPTR            ; its byte count
//   003A  60 18              JZ   done               ; a short end
//   003C  FB                 MOV  R3,A
//   003D  C3                 CLR  C
//   003E  ED                 MOV  A,R5
//   003F  9B                 SUBB A,R3
//   0040  FD                 MOV  R5,A
//   0041  EC                 MOV  A,R4
//   0042  94 00              SUBB A,#00h
//   0044  FC                 MOV  R4,A               ; R4:R5 -= count
//   0045  90 E7 40           MOV  DPTR,#EP0BUF
//   0048  E0         copy:   MOVX A,@DPTR
//   0049  A3                 INC  DPTR
//   004A  05 86              INC  DPS                ; to DPTR1
//   004C  F0                 MOVX @DPTR,A
//   004D  A3                 INC  DPTR
//   004E  05 86              INC  DPS                ; back to DPTR0
//   0050  DB F6              DJNZ R3,copy
//   0052  80 D2              SJMP packet
//   0054  90 E6 A0   done:   MOV  DPTR,#EP0CS
//   0057  E0                 MOVX A,@DPTR
//   0058  44 80              ORL  A,#80h
//   005A  F0                 MOVX @DPTR,A            ; HSNAK: end the status stage
//   005B  80 A3              SJMP start
//   005D  00 ...             NOP                     ; to 128 bytes
constexpr std::array<std::uint8_t, 128> kLoaderCode = {
    0x90, 0xE6, 0x5D, 0xE0, 0x30, 0xE0, 0xFC, 0x74, 0x01, 0xF0, 0x90, 0xE6, 0xB8, 0xE0, 0xB4, 0x40,
    0xEF, 0xA3, 0xE0, 0xB4, 0xA3, 0xEA, 0xA3, 0xE0, 0xF5, 0x84, 0xA3, 0xE0, 0xF5, 0x85, 0xA3, 0xA3,
    0xA3, 0xE0, 0xFD, 0xA3, 0xE0, 0xFC, 0xEC, 0x4D, 0x60, 0x2A, 0x90, 0xE6, 0x8B, 0xE4, 0xF0, 0x90,
    0xE6, 0xA0, 0xE0, 0x20, 0xE1, 0xFC, 0x90, 0xE6, 0x8B, 0xE0, 0x60, 0x18, 0xFB, 0xC3, 0xED, 0x9B,
    0xFD, 0xEC, 0x94, 0x00, 0xFC, 0x90, 0xE7, 0x40, 0xE0, 0xA3, 0x05, 0x86, 0xF0, 0xA3, 0x05, 0x86,
    0xDB, 0xF6, 0x80, 0xD2, 0x90, 0xE6, 0xA0, 0xE0, 0x44, 0x80, 0xF0, 0x80, 0xA3,
};

constexpr std::array<LoaderRecord, 1> kLoaderRecords = {LoaderRecord{0x0000, kLoaderCode}};

}  // namespace

std::span<const LoaderRecord> BuiltinLoaderRecords() { return kLoaderRecords; }

std::vector<LoaderBlock> JoinLoaderRecords(std::span<const LoaderRecord> records) {
  std::vector<LoaderBlock> blocks;
  for (const LoaderRecord& record : records) {
    std::span<const std::uint8_t> rest = record.data;
    std::uint32_t address = record.address;
    while (!rest.empty()) {
      const bool follows = !blocks.empty() &&
                           blocks.back().address + blocks.back().data.size() == address &&
                           blocks.back().data.size() < kLoaderBlockBytes;
      if (!follows) blocks.push_back({static_cast<std::uint16_t>(address), {}});
      LoaderBlock& block = blocks.back();
      const std::size_t take = std::min(rest.size(), kLoaderBlockBytes - block.data.size());
      block.data.insert(block.data.end(), rest.begin(), rest.begin() + take);
      rest = rest.subspan(take);
      address += static_cast<std::uint32_t>(take);
    }
  }
  return blocks;
}

}  // namespace tarvo
