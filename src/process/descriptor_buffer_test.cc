#include "process/descriptor_buffer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "testing/pipe.h"

namespace zelvane {
namespace {

// The buffer's own block is smaller than what goes through it; every byte
// arrives, in order, once the stream is flushed.
TEST(DescriptorBuffer, PassesOnEveryByteInOrder) {
  Pipe pipe(false);
  pipe.StartReading();
  std::string sent;
  for (int i = 0; i < 20000; ++i) sent += std::to_string(i) + "\n";
  {
    DescriptorBuffer buffer(pipe.write_end());
    std::ostream out(&buffer);
    out << sent;
    out.flush();
    EXPECT_TRUE(out.good());
  }
  EXPECT_EQ(pipe.Got(), sent);
}

}  // namespace
}  // namespace zelvane
