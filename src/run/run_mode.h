// The values of RunMode: the low four bits are normal (0) or secure (2); 16
// or more is debug.
#ifndef ZELVANE_RUN_RUN_MODE_H_
#define ZELVANE_RUN_RUN_MODE_H_

#include <cstdint>

namespace zelvane {

constexpr uint8_t kNormalMode = 0;
constexpr uint8_t kSecureMode = 2;
constexpr uint8_t kDebugMode = 16;

}  // namespace zelvane

#endif  // ZELVANE_RUN_RUN_MODE_H_
