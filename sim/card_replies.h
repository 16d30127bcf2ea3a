// The replies of the card's program, shared by the files that carry out its commands.
#pragma once

#include "card_program.h"

namespace tarvo::sim {

inline ReplyWords Accept(std::uint32_t code, std::uint32_t result1 = 0, std::uint32_t result2 = 0) {
  return {code | kAccepted, result1, result2};
}

// A refusal; commands that answer twice answer the refusal twice, so that the host
// finds the second reply it waits for.
inline Response Refuse(std::uint32_t code, std::uint32_t failure) {
  Response response{{{code, failure, 0}}, {}};
  if (HasSecondReply(code)) response.replies.push_back(response.replies.front());
  return response;
}

inline Response Answer(const ReplyWords& reply) { return {{reply}, {}}; }

}  // namespace tarvo::sim
