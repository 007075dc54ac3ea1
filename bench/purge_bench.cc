// The purge on a big node: 8000 areas, an echo folder of 24,000 files of
// which 4,000 bases (8,000 files) are dead. Each found entry costs one pass over
// the areas file, so the purge is set against as many plain reads of it; the
// target is a ratio of 1.5 or less.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "platform/files.h"
#include "purge/purge.h"
#include "run/startup.h"
#include "testing/fixture.h"

namespace zelvane {
namespace {

constexpr int kAreas = 8000;
constexpr int kDeadBases = 4000;
// Every base has an sqd and an sqi file: 16,000 live entries, each judged on a
// pass that stops at its own line, and 4,000 dead bases, one full pass each
// (their sqi files are gone by the time the sqi search runs).
constexpr int kPasses = 2 * kAreas + kDeadBases;

std::string Numbered(const char* prefix, int i) {
  char name[16];
  std::snprintf(name, sizeof name, "%s%04d", prefix, i);
  return name;
}

class BigNode {
 public:
  BigNode() {
    MakeDir(node_.dir / "ECHO");
    std::string areas;
    for (int i = 1; i <= kAreas; ++i) {
      std::string base = Numbered("AREA", i);
      areas += "EchoArea " + base + " C:\\FIDO\\ECHO\\" + base + " -$ -p2:5020/1.0\r\n";
      node_.Put("ECHO/" + base + ".SQD", "");
      node_.Put("ECHO/" + base + ".SQI", "");
    }
    node_.Put("squish.cfg", areas);
  }

  // Lower-case names, so that every erase resolves through the folded listing
  // of the big folder.
  void PutDeadBases() {
    for (int i = 1; i <= kDeadBases; ++i) {
      node_.Put("ECHO/" + Numbered("dead", i) + ".sqd", "");
      node_.Put("ECHO/" + Numbered("dead", i) + ".sqi", "");
    }
  }

  bool DeadBasesGone() const {
    for (int i = 1; i <= kDeadBases; ++i) {
      if (node_.Has("ECHO/" + Numbered("dead", i) + ".sqd")) return false;
    }
    return node_.Has("ECHO/AREA0001.SQD") && node_.Has("ECHO/AREA8000.SQI");
  }

  // What the rest of the program does to read the areas file.
  void PlainReads(int count) {
    std::string line;
    for (int n = 0; n < count; ++n) {
      TextReader reader;
      reader.Open(node_.files, "squish.cfg");
      while (reader.Next(&line)) benchmark::DoNotOptimize(line.data());
      reader.Close();
    }
  }

  void Purge() {
    RunState run = node_.State();
    CreateSettingsTables(run);
    SetKeywordValue(run.SettingsTable, kSettingSquish, "squish.cfg");
    SetKeywordValue(run.SettingsTable, kSettingEcho, "ECHO");
    PurgeDeadBases(run);
  }

  Files& files() { return node_.files; }

 private:
  Node node_;
};

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

void BM_PurgeAgainstPlainReads(benchmark::State& state) {
  BigNode node;
  double plain = 0;
  double purge = 0;
  for (auto _ : state) {
    state.PauseTiming();
    node.PutDeadBases();
    state.ResumeTiming();
    auto t0 = std::chrono::steady_clock::now();
    node.PlainReads(kPasses);
    auto t1 = std::chrono::steady_clock::now();
    node.Purge();
    auto t2 = std::chrono::steady_clock::now();
    plain += Seconds(t1 - t0);
    purge += Seconds(t2 - t1);
    if (!node.DeadBasesGone()) state.SkipWithError("the purge left a dead base or took a live one");
  }
  state.counters["plain_s"] = plain / state.iterations();
  state.counters["purge_s"] = purge / state.iterations();
  state.counters["ratio"] = purge / plain;
  state.counters["target"] = 1.5;
}
BENCHMARK(BM_PurgeAgainstPlainReads)->Iterations(1)->Unit(benchmark::kSecond);

// Erasing a dead base's six names (upper case, the files lower case) in the
// 24,000-file folder: each erase must stay cheap, not re-read the folder.
void BM_EraseDeadBasesInBigFolder(benchmark::State& state) {
  BigNode node;
  const char* const exts[] = {"sqd", "sqi", "sql", "sqp", "_qd", "_qi"};
  for (auto _ : state) {
    state.PauseTiming();
    node.PutDeadBases();
    state.ResumeTiming();
    for (int i = 1; i <= kDeadBases; ++i) {
      std::string base = "ECHO\\" + Numbered("DEAD", i) + ".";
      for (const char* ext : exts) node.files().Erase(base + ext);
    }
    state.PauseTiming();
    if (!node.DeadBasesGone()) state.SkipWithError("an erase missed its file");
    state.ResumeTiming();
  }
  state.counters["per_erase"] =
      benchmark::Counter(6.0 * kDeadBases, benchmark::Counter::kIsIterationInvariantRate |
                                               benchmark::Counter::kInvert);
}
BENCHMARK(BM_EraseDeadBasesInBigFolder)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelvane
