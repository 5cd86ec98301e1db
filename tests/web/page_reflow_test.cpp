// The page read as blocks for the reflowed presentation, and the words a
// listener is told of them: small framed pages and texts that each show one
// rule, and the questionnaire's own screens read from the in-memory console.
#include "console/browser/page_reflow.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/browser/spoken_words.h"
#include "questionnaire/questionnaire.h"
#include "questionnaire/screens/wording.h"
#include "testing/memory_console.h"

namespace adq {
namespace {

// A block as one line: "^" a label on the top border, "_" on the bottom,
// "=" centred, "|" a paragraph, ">" one whose first line is indented,
// "[m]" one with the list marker m; "+n " before it for n blank rows.
std::vector<std::string> Described(const PageReflow& reflow) {
  std::vector<std::string> out;
  // Pieces and text are flat sequences shared by all blocks, so these two positions run on from
  // block to block and are never reset. The blocks have to be read in order.
  std::size_t piece = 0, at = 0;
  // Consumes the next count pieces and returns their text. A piece gives a length but no offset,
  // so its characters are found by reading on from where the last piece ended.
  const auto take = [&](std::size_t count) {
    std::string text;
    for (std::size_t end = piece + count; piece < end; ++piece) {
      for (std::size_t i = 0; i < reflow.pieces[piece].length; ++i) {
        const char16_t c = reflow.text[at++];
        // Characters beyond ASCII become "?", which keeps one char for each in the narrow string.
        text += c < 0x80 ? static_cast<char>(c) : '?';
      }
    }
    return text;
  };
  for (const ReflowBlock& block : reflow.blocks) {
    std::string line = block.space_before ? "+" + std::to_string(block.space_before) + " " : "";
    // Indexed by the block's kind, so the order here has to match the order of the kind values.
    static constexpr const char* kKinds[] = {"^ ", "_ ", "= ", "| "};
    line += kKinds[block.kind];
    // The line ends in a two-character sign at this point, so size() - 2 is the sign itself even
    // with a count in front: "+2 | " becomes "+2 > ".
    if (block.first_indented) line.replace(line.size() - 2, 1, ">");
    // A marker replaces the whole sign, "| " becoming "[NOTE:] ", and with it any indent sign. Its
    // pieces are the first of the block, so they have to be taken before the rest.
    if (block.marker_pieces)
      line.replace(line.size() - 2, 2, "[" + take(block.marker_pieces) + "] ");
    out.push_back(line + take(block.piece_count - block.marker_pieces));
  }
  // Every piece and character has to belong to some block; text that no block claimed would show
  // up in these two checks.
  EXPECT_EQ(piece, reflow.pieces.size());
  EXPECT_EQ(at, reflow.text.size());
  return out;
}

// A page framed as the questionnaire frames it (bottom border on row
// `bottom`), white on blue, with `lines` written in light grey: each is a
// row and a column, then its text.
struct Line {
  int row;
  int column;
  std::string_view text;
  std::uint8_t foreground = kLightGrey;
};

Page FramedPage(std::initializer_list<Line> lines, int bottom = 25) {
  Page page;
  // The whole page is filled first, so the cells below a frame that closes on row 24 stay blank
  // and unframed.
  for (PageCell& cell : page.cells) cell = {' ', kBrightWhite, kBlue};
  for (int column = 1; column <= kScreenColumns; ++column) {
    page.At(1, column).character = 205;
    page.At(bottom, column).character = 205;
  }
  for (int row = 2; row < bottom; ++row)
    page.At(row, 1).character = page.At(row, kScreenColumns).character = 186;
  // Corners come after the edges because the loop over the columns has already put 205 in them.
  page.At(1, 1).character = 201;
  page.At(1, kScreenColumns).character = 187;
  page.At(bottom, 1).character = 200;
  page.At(bottom, kScreenColumns).character = 188;
  // Text goes in last so that a label on row 1 or on the bottom row replaces the border characters
  // under it. Blanks inside a text are written too.
  for (const Line& line : lines) {
    for (std::size_t i = 0; i < line.text.size(); ++i) {
      page.At(line.row, line.column + static_cast<int>(i)) = {
          static_cast<unsigned char>(line.text[i]), line.foreground, kBlue};
    }
  }
  return page;
}

std::vector<std::string> ReadAsBlocks(const Page& page) {
  PageReflow reflow;
  ReflowPage(page, reflow);
  return Described(reflow);
}

// Lines of 70 and 71 characters at column 6 end where a centred line would.
constexpr std::string_view kSeventy =
    "Seventy characters, which at column six end where centred ones would..";
// Stands under kSeventy from the same column, so neither row alone tells a paragraph from centred
// text: a line of 70 leaves 10 blanks, 5 on each side, and would start at column 6 when centred
// too.
constexpr std::string_view kSeventyOne =
    "and seventy-one, which do too, so that only their shared start tells..";

// The rule names the case in a failure message, and the blocks use the notation of Described. An
// initializer_list refers to its elements without owning them, so the cases are built in place as
// a local array.
struct RuleCase {
  const char* rule;
  std::initializer_list<Line> lines;
  std::vector<std::string> blocks;
};

TEST(PageReflowTest, ReadsEachLayoutRule) {
  // Space above a block shows as 2 at most in these cases: text that first appears on row 7 has
  // five blank rows above it, yet "+2" is expected. Labels lose the blanks around them. A "\n" in
  // an expected block is a line break that was kept, where other rows join with one blank.
  const RuleCase cases[] = {
      {"labels on the borders; the frame itself is no text",
       {{1, 5, " A Title Strip "}, {25, 30, " [F10] to Abort "}},
       {"^ A Title Strip", "_ [F10] to Abort"}},
      {"centred rows with different starts are lines of their own",
       {{3, 38, "Centred"}, {4, 35, "Also centred"}, {5, 40, "odd"}},
       {"+1 = Centred", "= Also centred", "= odd"}},
      {"rows of a paragraph join, the first indented, blanks collapsed",
       {{5, 6, "   First line  of"}, {6, 6, "the paragraph,"}, {7, 6, "ending here."}},
       {"+2 > First line of the paragraph, ending here."}},
      {"a row at the first line's start continues it; blank rows are space",
       {{3, 6, "One line"}, {4, 6, "and the next."}, {7, 6, "Another."}, {8, 6, "Still."}},
       {"+1 | One line and the next.", "+2 | Another. Still."}},
      {"a marker's text hangs; a row under its first word continues it",
       {{3, 6, "NOTE: Count it only"}, {4, 12, "when it is so."}},
       {"+1 [NOTE:] Count it only when it is so."}},
      {"a number's continuation at the margin, left of the number, continues it",
       {{7, 6, "   12.  A statement of two"},
        {8, 6, "lines."},
        {10, 6, "        Commentary"},
        {11, 6, "more."}},
       {"+2 [12.] A statement of two lines.", "+1 > Commentary more."}},
      {"a row starting neither at the margin nor under a word begins a paragraph",
       {{3, 6, "Alpha beta"}, {4, 6, "gamma."}, {5, 10, "Delta epsilon"}, {6, 16, "under a word"}},
       {"+1 | Alpha beta gamma.", "> Delta epsilon under a word"}},
      {"a lone short marker-like word is text; a marker needs text after it",
       {{3, 6, "A."}, {5, 6, "B: no"}, {7, 6, "ABC: yes"}},
       {"+1 | A.", "+1 | B: no", "+1 [ABC:] yes"}},
      {"a row whose first word the row above had room for is a line of its own",
       {{3, 6, "Write to: A. Person, who lives at"},
        {4, 16, "1 Some Street, wrapped at the margin by"},
        {5, 16, "the writer."}},
       {"+1 | Write to: A. Person, who lives at\n1 Some Street, wrapped at the margin by the "
        "writer."}},
      {"rows that would each be centred but share a start are a paragraph",
       {{3, 6, kSeventy}, {4, 6, kSeventyOne}},
       {"+1 | " + std::string(kSeventy) + " " + std::string(kSeventyOne)}},
  };
  for (const RuleCase& rule : cases) {
    EXPECT_EQ(ReadAsBlocks(FramedPage(rule.lines)), rule.blocks) << rule.rule;
  }
  // A frame closing on row 24 leaves row 25 outside it, blank.
  EXPECT_EQ(ReadAsBlocks(FramedPage({{1, 5, " Title "}, {3, 6, "Text."}}, 24)),
            (std::vector<std::string>{"^ Title", "+1 | Text."}));
}

TEST(PageReflowTest, TakesEachRunOfColorsAsAPieceAndTheFrameColors) {
  // Four texts that touch on one row make one block but four pieces, since a piece ends where the
  // colour changes. The last has double blanks to show that lengths count the text after blanks
  // are collapsed.
  const Page page = FramedPage({{20, 20, "[", kLightCyan},
                                {20, 21, "Y", kYellow},
                                {20, 22, "]", kLightCyan},
                                {20, 23, "es!  or  no", kLightGrey}});
  PageReflow reflow;
  ReflowPage(page, reflow);
  ASSERT_EQ(reflow.blocks.size(), 1u);
  std::vector<std::pair<std::string, int>> seen;
  std::size_t at = 0;
  for (const ReflowPiece& piece : reflow.pieces) {
    EXPECT_EQ(piece.background, kBlue);
    const std::u16string text = reflow.text.substr(at, piece.length);
    seen.emplace_back(std::string(text.begin(), text.end()), piece.foreground);
    at += piece.length;
  }
  const std::vector<std::pair<std::string, int>> expected = {
      {"[", kLightCyan}, {"Y", kYellow}, {"]", kLightCyan}, {"es! or no", kLightGrey}};
  EXPECT_EQ(seen, expected);
  // None of the texts is bright white, so this colour cannot have been taken from a piece.
  EXPECT_EQ(reflow.frame.foreground, kBrightWhite);
  EXPECT_EQ(reflow.frame.background, kBlue);
}

// Lines as the reflow joins them: trimmed, runs of blanks as one.
std::string Joined(std::span<const std::string_view> lines) {
  std::string out;
  for (std::string_view line : lines) {
    for (char c : line) {
      // Drops blanks at the start and after another blank, also across lines, because out still
      // ends in the blank added after the line before. The lines "  a  b", "" and " c" give "a b
      // c".
      if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
      out += c;
    }
    if (!out.empty() && out.back() != ' ') out += ' ';
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string Title() {
  return std::string(wording::kTitleFirstHalf) + " " + std::string(wording::kTitleSecondHalf);
}

// The screen the questionnaire shows after `keys`.
Page ScreenAfter(std::initializer_list<Key> keys) {
  MemoryConsole console;
  Questionnaire questionnaire(console);
  // All keys are queued before Run, which comes back once they are used up and the questionnaire
  // waits for another. The page then holds the screen it waits on; with no keys that is the
  // credits.
  for (const Key& key : keys) console.Type(key);
  console.Run([&] { questionnaire.Run(); });
  return console.CurrentPage();
}

TEST(PageReflowTest, ReadsTheQuestionnairesScreens) {
  const Key enter(1, kEnterKey);
  const std::span<const std::string_view> disclaimer = wording::kDisclaimer;
  const std::span<const std::string_view> note = wording::kNote;
  const std::span<const std::string_view> heading = wording::kConditionAHeading;
  const std::span<const std::string_view> criterion = wording::kCriterion1;
  // "NOTE: " and "A.  " are markers; the criterion's number too.
  const std::string note_text = Joined(note).substr(std::string_view("NOTE: ").size());
  // Joined text has no blanks in front, so the first blank is the one after the marker: "1. Text"
  // becomes "Text".
  const auto after_marker = [](const std::string& text) { return text.substr(text.find(' ') + 1); };
  EXPECT_EQ(ReadAsBlocks(ScreenAfter({enter})),
            (std::vector<std::string>{"+2 > " + Joined(disclaimer), "+2 [NOTE:] " + note_text,
                                      "+2 = Press [Enter] to continue", "_ [F10] to Abort"}));
  EXPECT_EQ(ReadAsBlocks(ScreenAfter({enter, enter})),
            (std::vector<std::string>{"^ " + Title(), "+1 [A.] " + after_marker(Joined(heading)),
                                      "+2 [1.] " + after_marker(Joined(criterion.first(2))),
                                      "+1 > " + Joined(criterion.subspan(3)),
                                      "+2 = [Y]es, this is me! or [N]o, this is not me.",
                                      "+1 [NOTE:] " + note_text, "_ [F10] to Abort"}));
  const std::vector<std::string> credits = ReadAsBlocks(ScreenAfter({}));
  // None of the 17 rows of text on the credits join, so the indexes follow the rows: 12 is row 20
  // and 16 the prompt on row 25. ASSERT guards the indexing that follows.
  ASSERT_EQ(credits.size(), 17u);
  EXPECT_EQ(credits[0], "+1 = " + std::string(wording::kTitleFirstHalf));
  EXPECT_EQ(credits[1], "= " + std::string(wording::kTitleSecondHalf));
  EXPECT_EQ(credits[12], "+2 = Programmed by:");
  EXPECT_EQ(credits[16], "_ [F10] to Abort, [Enter] to continue");
  std::vector<Key> keys = {enter, enter};
  // Twenty yes answers finish the questionnaire with a count of 20 and "DO". ScreenAfter takes a
  // braced list and not a vector, so the run is written out here.
  keys.insert(keys.end(), 20, "y");
  MemoryConsole console;
  Questionnaire questionnaire(console);
  for (const Key& key : keys) console.Type(key);
  console.Run([&] { questionnaire.Run(); });
  const std::vector<std::string> result = ReadAsBlocks(console.CurrentPage());
  // Nothing stands on the bottom border, as this screen has no prompt: the seven are the title,
  // the opening paragraph, parts A to C, the source note and the address.
  ASSERT_EQ(result.size(), 7u) << ::testing::PrintToString(result);
  EXPECT_EQ(result[0], "^ " + Title());
  EXPECT_EQ(result[1].substr(0, 12), "+1 > If [A] ");
  EXPECT_EQ(result[2].substr(0, 15), "+1 [A.] Out of ");
  // These words cross the colour changes of row 8 and run on into row 9, so finding them whole
  // shows that pieces and rows join with single blanks.
  EXPECT_NE(result[2].find("to a total of 20. Based on our clinical experience, you DO exhibit"),
            std::string::npos);
  EXPECT_EQ(result[3].substr(0, 8), "+1 [B.] ");
  EXPECT_EQ(result[4].substr(0, 8), "+1 [C.] ");
  EXPECT_EQ(result[5].substr(0, 5), "+1 > ");
  // The address: its two lines as the questionnaire wrote them.
  const std::span<const std::string_view> source = wording::kSourceNote;
  EXPECT_EQ(result[6], "> " + Joined(source.subspan(2, 1)) + "\n" + Joined(source.subspan(3)));
}

std::u16string U16(std::string_view text) { return {text.begin(), text.end()}; }
std::string Narrow(std::u16string_view text) {
  std::string out;
  for (char16_t c : text)
    out += c == u'\u00a9' ? std::string("\xc2\xa9") : std::string(1, static_cast<char>(c));
  return out;
}

TEST(SpokenWordsTest, SaysWhatTheSignsMean) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"[Y]es, this is me! or [N]o, this is not me.",
       "Y for Yes, this is me, or N for No, this is not me."},
      {"[F10] to Abort, [Enter] to continue", "F10 to end, Enter to continue"},
      {"Press [Enter] to continue", "Press Enter to continue"},
      {"If [A] is 12 or higher or you can answer [B] or [C] positively",
       "If part A is 12 or higher or you can answer part B or part C positively"},
      {"_The_Scattered_Compass_", "The Scattered Compass"},
      {"from _A_Title_, then", "from A Title, then"},
      {"Copyright (c) 1993", "Copyright 1993"},
      {"(c) 1993", "\xc2\xa9 1993"},
      {"Celestine R. Haskel, M.D.\n41 Wren Lane", "Celestine R. Haskel, MD\n41 Wren Lane"},
      {"book, The Compass (Orrinfel Press, 1993).", "book, The Compass, Orrinfel Press, 1993."},
      {"an aside (in parentheses) goes on", "an aside, in parentheses, goes on"},
      // What has no sign to say stays as it is.
      {"A. Person, 20. Based on it, you DO! Then", "A. Person, 20. Based on it, you DO! Then"},
      {"to Abortion_ [x", "to Abortion_ [x"},
  };
  for (const auto& [shown, said] : cases) {
    // Starting with text in out shows that the spoken words are added after it and leave it as it
    // was.
    std::u16string out = u"kept ";
    AppendSpokenWords(U16(shown), out);
    EXPECT_EQ(Narrow(out), "kept " + std::string(said)) << shown;
  }
}

// What a listener is told of each block of a screen.
std::vector<std::string> Spoken(const Page& page) {
  PageReflow reflow;
  ReflowPage(page, reflow);
  SpokenBlocks spoken;
  // The title is passed along so that blocks repeating it get no words. Such a block still has a
  // length, 0, which keeps the lengths in step with the blocks.
  SpeakBlocks(reflow, Title(), spoken);
  EXPECT_EQ(spoken.lengths.size(), reflow.blocks.size());
  std::vector<std::string> out;
  std::size_t at = 0;
  for (std::uint16_t length : spoken.lengths) {
    out.push_back(Narrow(std::u16string_view(spoken.text).substr(at, length)));
    at += length;
  }
  EXPECT_EQ(at, spoken.text.size());
  return out;
}

TEST(SpokenWordsTest, TellsTheQuestionnairesScreensWithoutSignsOrTheTitleAgain) {
  const Key enter(1, kEnterKey);
  std::vector<Key> result_keys = {enter, enter};
  // Twenty no answers give the other ending, a count of 0 with "NOT".
  result_keys.insert(result_keys.end(), 20, "n");
  MemoryConsole console;
  Questionnaire questionnaire(console);
  for (const Key& key : result_keys) console.Type(key);
  console.Run([&] { questionnaire.Run(); });
  const Page result = console.CurrentPage();

  const std::vector<std::string> credits = Spoken(ScreenAfter({}));
  ASSERT_EQ(credits.size(), 17u);
  // The two title rows: the heading has said them.
  EXPECT_EQ(credits[0], "");
  EXPECT_EQ(credits[1], "");
  EXPECT_EQ(credits[3], "Copyright 1993");
  EXPECT_EQ(credits[6], "The Scattered Compass");
  EXPECT_EQ(credits[16], "F10 to end, Enter to continue");
  const std::vector<std::string> criterion = Spoken(ScreenAfter({enter, enter}));
  EXPECT_EQ(criterion[0], "");
  EXPECT_EQ(criterion[4], "Y for Yes, this is me, or N for No, this is not me.");
  const std::vector<std::string> end = Spoken(result);
  EXPECT_EQ(end[0], "");
  EXPECT_EQ(end[1].substr(0, 18), "If part A is 12 or");
  for (const auto& [name, blocks] :
       {std::pair{"credits", credits}, {"criterion", criterion}, {"result", end}}) {
    for (const std::string& block : blocks) {
      // One bracket, underscore or parenthesis left in any block of the three screens fails here,
      // also in blocks whose words are not spelled out above.
      EXPECT_EQ(block.find_first_of("[]_()"), std::string::npos) << name << ": " << block;
    }
  }
}

}  // namespace
}  // namespace adq
