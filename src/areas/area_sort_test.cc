#include "areas/area_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>

#include "echoarea/area_line.h"
#include "text/file_charset.h"

namespace zelvane {
namespace {

using Lines = std::vector<std::string>;

// Byte by byte by the ranks of the bytes, a prefix before the longer string.
bool TagLess(const std::string& a, const std::string& b, const ByteRanks& ranks) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    auto ca = ranks[static_cast<uint8_t>(a[i])];
    auto cb = ranks[static_cast<uint8_t>(b[i])];
    if (ca != cb) return ca < cb;
  }
  return a.size() < b.size();
}

// The exchange sort as the original does it, over the line texts.
void ReferenceSort(std::vector<AreaRecord>& areas, const ByteRanks& ranks) {
  for (size_t i = 0; i + 1 < areas.size(); ++i) {
    for (size_t j = i + 1; j < areas.size(); ++j) {
      if (TagLess(AreaTag(areas[j].line), AreaTag(areas[i].line), ranks)) {
        std::swap(areas[i].line, areas[j].line);
      }
    }
  }
}

// Records that view `lines`, which outlive them.
std::vector<AreaRecord> Records(const Lines& lines) {
  std::vector<AreaRecord> areas;
  for (const std::string& line : lines) areas.push_back(AreaRecord{LineText::ViewOf(line), false});
  return areas;
}

Lines Texts(const std::vector<AreaRecord>& areas) {
  Lines lines;
  for (const AreaRecord& area : areas) lines.push_back(area.line);
  return lines;
}

Lines Sorted(const Lines& lines, const ByteRanks& ranks = ByteOrderRanks()) {
  std::vector<AreaRecord> areas = Records(lines);
  SortAreas(areas, ranks);
  return Texts(areas);
}

Lines ReferenceSorted(const Lines& lines, const ByteRanks& ranks = ByteOrderRanks()) {
  std::vector<AreaRecord> areas = Records(lines);
  ReferenceSort(areas, ranks);
  return Texts(areas);
}

// The orders the sort is run in: bytes, and the two sets whose letters take
// code page 866's order.
struct NamedRanks {
  const char* name;
  ByteRanks ranks;
};
std::vector<NamedRanks> EveryOrder() {
  return {{"bytes", ByteOrderRanks()},
          {"KOI8-R", FileCharset("KOI8-R", "").tag_ranks()},
          {"CP1251", FileCharset("CP1251", "").tag_ranks()}};
}

TEST(AreaSort, KnownOrders) {
  // A line of the full 255 characters.
  const std::string full = "EchoArea B " + std::string(244, 'x');
  struct Case {
    Lines file;
    Lines sorted;
  };
  const Case cases[] = {
      {{}, {}},
      {{"EchoArea ONE 1"}, {"EchoArea ONE 1"}},
      // Equal tags: the exchanges, not the file order, decide.
      {{"EchoArea B 1", "EchoArea B 2", "EchoArea A 3"},
       {"EchoArea A 3", "EchoArea B 2", "EchoArea B 1"}},
      {{"EchoArea a 1", "EchoArea Z 2"}, {"EchoArea Z 2", "EchoArea a 1"}},
      {{"EchoArea ABCD 1", "EchoArea ABC 2"}, {"EchoArea ABC 2", "EchoArea ABCD 1"}},
      {{"EchoArea B 1", "EchoArea", "EchoArea A 2"}, {"EchoArea", "EchoArea A 2", "EchoArea B 1"}},
      // Code page 866 letters come after every Latin one: bytes compare unsigned.
      {{"EchoArea \xA0 1", "EchoArea z 2"}, {"EchoArea z 2", "EchoArea \xA0 1"}},
      // Only the tag counts, not the rest of the line.
      {{"EchoArea SAME Z", "EchoArea SAME A"}, {"EchoArea SAME Z", "EchoArea SAME A"}},
      // Whole texts change places, lengths included: a full line and a short
      // one, and a full line and an empty one.
      {{full, "EchoArea A 1"}, {"EchoArea A 1", full}},
      {{full, ""}, {"", full}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sorted(c.file), c.sorted);
    EXPECT_EQ(ReferenceSorted(c.file), c.sorted);
  }
}

// Sorted, reversed, or left as drawn: runs that the sort moves whole.
void Arrange(std::mt19937& random, Lines& lines) {
  switch (random() % 4) {
    case 0:
      std::sort(lines.begin(), lines.end());
      break;
    case 1:
      std::sort(lines.rbegin(), lines.rend());
      break;
    default:
      break;
  }
}

// Lines with few distinct tags, many sharing a prefix, some with no tag; each
// line is told apart by what follows its tag.
Lines RandomLines(std::mt19937& random, size_t count) {
  // The high bytes are Cyrillic letters in each set, Ё and ё among them, a
  // box-drawing character and a byte CP1251 lacks.
  static const char* const kTags[] = {"",     "A",    "AB",   "ABC",  "ABCD", "B",    "B.X",
                                      "a",    "Z",    "\xA0", "\xE0", "\xB3", "\xA3", "\xA8",
                                      "\xB8", "\xC1", "\xE1", "\xFF", "\x98", "\x80", "\xE1\xC1"};
  std::uniform_int_distribution<size_t> pick(0, std::size(kTags) - 1);
  // Some lists draw from only two or three tags, to pile up ties.
  size_t variety = std::uniform_int_distribution<size_t>(1, std::size(kTags))(random);
  Lines lines;
  for (size_t i = 0; i < count; ++i) {
    std::string tag = kTags[pick(random) % variety];
    if (tag.empty()) {
      lines.push_back("EchoArea" + std::string(i, ' '));
    } else {
      lines.push_back("EchoArea " + tag + " P" + std::to_string(i));
    }
  }
  Arrange(random, lines);
  return lines;
}

TEST(AreaSort, EqualsTheExchangeSortOnRandomLists) {
  for (const NamedRanks& order : EveryOrder()) {
    SCOPED_TRACE(order.name);
    std::mt19937 random(20240522);
    for (int round = 0; round < 400; ++round) {
      Lines lines = RandomLines(random, static_cast<size_t>(round % 61));
      ASSERT_EQ(Sorted(lines, order.ranks), ReferenceSorted(lines, order.ranks))
          << "round " << round;
    }
    Lines large = RandomLines(random, 1500);
    EXPECT_EQ(Sorted(large, order.ranks), ReferenceSorted(large, order.ranks));
  }
}

// Few distinct tags, drawn once per list, whose bytes after a prefix they may
// all share agree up to or beyond 8 and 16 bytes, end in zero bytes, or are
// prefixes of each other there: the bounds of what the sort compares as
// numbers. Many lines share each tag, so the queues turn far.
Lines KeyBoundLines(std::mt19937& random, size_t count, size_t variety) {
  using namespace std::string_literals;
  static const std::string kPieces[] = {"",         "\0"s,  "\0\0"s,     "A", "AB",   "ABCDEFG",
                                        "ABCDEFGH", "\xFF", "ABCDEFGHI", "Z", "\xB3", "\xE1\xC1"};
  std::uniform_int_distribution<size_t> pick(0, std::size(kPieces) - 1);
  const std::string shared = random() % 2 ? "XSU.LOCAL.MODERATED." : "";
  std::vector<std::string> tags;
  for (size_t t = 0; t < variety; ++t) {
    std::string tag = shared;
    for (int piece = 0; piece < 3; ++piece) tag += kPieces[pick(random)];
    tags.push_back(tag.empty() ? "A" : tag);
  }
  std::uniform_int_distribution<size_t> draw(0, variety - 1);
  Lines lines;
  for (size_t i = 0; i < count; ++i) {
    lines.push_back("EchoArea " + tags[draw(random)] + " P" + std::to_string(i));
  }
  Arrange(random, lines);
  return lines;
}

TEST(AreaSort, EqualsTheExchangeSortAtTheBoundsOfItsKeys) {
  for (const NamedRanks& order : EveryOrder()) {
    SCOPED_TRACE(order.name);
    std::mt19937 random(20261224);
    for (int round = 0; round < 300; ++round) {
      Lines lines = KeyBoundLines(random, static_cast<size_t>(round % 150), 1 + random() % 8);
      ASSERT_EQ(Sorted(lines, order.ranks), ReferenceSorted(lines, order.ranks))
          << "round " << round;
    }
    Lines large = KeyBoundLines(random, 2000, 3);
    EXPECT_EQ(Sorted(large, order.ranks), ReferenceSorted(large, order.ranks));
  }
}

// Groups of tags, each group behind a prefix of its own that reaches past
// one or two windows of eight bytes, with zero bytes and ends at and beyond
// those bounds: buckets split far from the start, read their tags again, or
// hold tags that differ only by trailing zero bytes. Some lists give every
// line a tag of its own, others many lines each tag.
Lines LongPrefixLines(std::mt19937& random, size_t count) {
  using namespace std::string_literals;
  static const std::string kPrefixes[] = {
      "XSU.LOCAL.",     "XSU.LOCAL.MODER", "XSU.LOCAL.MODERATED", "RU.",
      "RU.\0\0\0\0\0"s, "FIDO.SOFTWARE.",  "\xE1\xC1\xE1.",       "A"};
  static const std::string kPieces[] = {"", "\0"s, "0", "1", "12", "\xFF", "ABCDEFGH", "\xB3"};
  const bool unique = random() % 2 == 0;
  const size_t variety = unique ? count : 1 + random() % 40;
  std::vector<std::string> tags;
  for (size_t t = 0; t < variety; ++t) {
    std::string tag = kPrefixes[random() % std::size(kPrefixes)];
    for (auto piece = random() % 4; piece > 0; --piece)
      tag += kPieces[random() % std::size(kPieces)];
    if (unique) tag += std::to_string(t);
    tags.push_back(tag);
  }
  Lines lines;
  for (size_t i = 0; i < count; ++i) {
    lines.push_back("EchoArea " + tags[unique ? i : random() % variety] + " P" + std::to_string(i));
  }
  Arrange(random, lines);
  return lines;
}

TEST(AreaSort, EqualsTheExchangeSortBehindLongPrefixesOfGroups) {
  for (const NamedRanks& order : EveryOrder()) {
    SCOPED_TRACE(order.name);
    std::mt19937 random(20270104);
    for (int round = 0; round < 30; ++round) {
      Lines lines = LongPrefixLines(random, 25 + static_cast<size_t>(round) * 20);
      ASSERT_EQ(Sorted(lines, order.ranks), ReferenceSorted(lines, order.ranks))
          << "round " << round;
    }
  }
}

// KOI8-R and CP1251 tags in code page 866's order of their characters: Latin
// first, then А..Я, а..п, р..я, Ё, ё; what 866 lacks last, by its own byte.
// Byte order would put KOI8-R's small letters first and CP1251's Ё before А.
TEST(AreaSort, Koi8AndCp1251TagsInCodePage866Order) {
  struct Case {
    const char* set;
    Lines file;
    Lines sorted;
  };
  const Case cases[] = {
      // KOI8-R: Я f1, а c1, р d2, я d1, Ё b3, ё a3, Жук f6 d5 cb, Ж f6, © bf.
      {"KOI8-R",
       {"EchoArea \xd1 1", "EchoArea \xa3 2", "EchoArea \xb3 3", "EchoArea \xd2 4",
        "EchoArea \xc1 5", "EchoArea \xf1 6", "EchoArea Z 7", "EchoArea \xf6\xd5\xcb 8",
        "EchoArea \xbf 9", "EchoArea \xf6 10"},
       {"EchoArea Z 7", "EchoArea \xf6 10", "EchoArea \xf6\xd5\xcb 8", "EchoArea \xf1 6",
        "EchoArea \xc1 5", "EchoArea \xd2 4", "EchoArea \xd1 1", "EchoArea \xb3 3",
        "EchoArea \xa3 2", "EchoArea \xbf 9"}},
      // CP1251: Ё a8, ё b8, А c0, п ef, р f0, я ff, Ђ 80, 0x98 none.
      {"CP1251",
       {"EchoArea \x98 1", "EchoArea \xb8 2", "EchoArea \xff 3", "EchoArea \xa8 4",
        "EchoArea \xf0 5", "EchoArea \x80 6", "EchoArea \xef 7", "EchoArea \xc0 8", "EchoArea z 9"},
       {"EchoArea z 9", "EchoArea \xc0 8", "EchoArea \xef 7", "EchoArea \xf0 5", "EchoArea \xff 3",
        "EchoArea \xa8 4", "EchoArea \xb8 2", "EchoArea \x80 6", "EchoArea \x98 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    const FileCharset charset(c.set, "");
    EXPECT_EQ(Sorted(c.file, charset.tag_ranks()), c.sorted);
    EXPECT_EQ(ReferenceSorted(c.file, charset.tag_ranks()), c.sorted);
  }
}

TEST(AreaSort, OrderOfManyEqualTags) {
  // Every tag the same: nothing is exchanged.
  std::vector<std::string_view> same(1000, "SAME");
  std::vector<size_t> order = ExchangeSortOrder(same);
  for (size_t i = 0; i < order.size(); ++i) ASSERT_EQ(order[i], i);
}

}  // namespace
}  // namespace zelvane
