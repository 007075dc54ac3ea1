// Every saved input under fuzz/<target>/, the hand-made seeds and whatever a
// fuzzing run found, goes through its target again on each test run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "fuzz/fuzz_targets.h"

namespace zelvane {

// Names the target in a failure's headline instead of dumping its bytes.
void PrintTo(const FuzzTarget& target, std::ostream* out) { *out << target.name; }

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> SavedInputs(const std::string& target) {
  std::vector<fs::path> inputs;
  fs::path folder = fs::path(ZELVANE_SOURCE_DIR) / "fuzz" / target;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    if (entry.is_regular_file()) inputs.push_back(entry.path());
  }
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SavedFuzzInputs : public testing::TestWithParam<FuzzTarget> {};

TEST_P(SavedFuzzInputs, PassEveryCheck) {
  const FuzzTarget& target = GetParam();
  std::vector<fs::path> inputs = SavedInputs(target.name);
  // An empty folder would let this pass on nothing: the seeds must be there.
  ASSERT_FALSE(inputs.empty()) << "no saved inputs in fuzz/" << target.name;
  for (const fs::path& input : inputs) {
    std::string bytes = Contents(input);
    try {
      target.run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    } catch (const FuzzFailure& failure) {
      ADD_FAILURE() << input.filename().string() << ": " << failure.what();
    }
  }
}

std::string TargetName(const testing::TestParamInfo<FuzzTarget>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(Targets, SavedFuzzInputs, testing::ValuesIn(kFuzzTargets), TargetName);

// The build makes a fuzzer for each folder under fuzz/: each must name a target.
TEST(SavedFuzzInputs, EveryFolderNamesATarget) {
  fs::path folder = fs::path(ZELVANE_SOURCE_DIR) / "fuzz";
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (!entry.is_directory()) continue;
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(std::any_of(std::begin(kFuzzTargets), std::end(kFuzzTargets),
                            [&name](const FuzzTarget& target) { return name == target.name; }))
        << "fuzz/" << name << " names no fuzz target";
  }
}

}  // namespace
}  // namespace zelvane
