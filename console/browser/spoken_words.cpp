#include "console/browser/spoken_words.h"

namespace adq {
namespace {

// Written as one pass over views of the text that only appends, through one
// call: the page carries every byte of this code, and string searching,
// editing and inlined appends would bring in many times more than the rules.

[[gnu::noinline]] void Put(std::u16string& out, std::u16string_view text) {
  out.append(text.data(), text.size());
}

// Part of `text` from `at`, `count` long at most: substr without its throw,
// which would bring in the library's exceptions.
std::u16string_view Part(std::u16string_view text, std::size_t at,
                         std::size_t count = std::u16string_view::npos) {
  if (at > text.size()) at = text.size();
  if (count > text.size() - at) count = text.size() - at;
  return {text.data() + at, count};
}

bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsCapital(char16_t c) { return c >= u'A' && c <= u'Z'; }
bool IsBlank(char16_t c) { return c == u' ' || c == u'\n'; }
bool IsSign(char16_t c) { return c == u'.' || c == u',' || c == u';' || c == u':'; }

bool HasLetter(std::u16string_view text) {
  for (char16_t c : text) {
    if (IsLetter(c)) return true;
  }
  return false;
}

// Words the console uses that a listener is better told plainly.
struct Plain {
  std::u16string_view word;
  std::u16string_view said;
};
constexpr Plain kPlainWords[] = {{u"Abort", u"end"}};

// "_The_Book_Title_" (and after it a sign: "_Title_.") -> "The Book Title".
bool PutTitle(std::u16string_view word, std::u16string& out) {
  const std::size_t last = word.find_last_of(u'_');
  if (word.size() < 3 || word[0] != u'_' || last == 0 || HasLetter(Part(word, last + 1)))
    return false;
  for (std::size_t i = 1; i < word.size(); ++i) {
    if (i != last) Put(out, word[i] == u'_' ? u" " : Part(word, i, 1));
  }
  return true;
}

// "M.D." -> "MD": initials whose periods speech would read as "dot".
bool PutInitials(std::u16string_view word, std::u16string& out) {
  std::size_t at = 0;
  while (at + 1 < word.size() && IsCapital(word[at]) && word[at + 1] == u'.') at += 2;
  if (at < 4 || HasLetter(Part(word, at))) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (i >= at || i % 2 == 0) Put(out, Part(word, i, 1));
  }
  return true;
}

// "[Y]es" -> "Y for Yes", "[F10]," -> "F10,", "[A]" -> "part A"; "Abort" ->
// "end"; ")" -> "," where the sentence goes on, else nothing.
void PutWord(std::u16string_view word, bool last_word, std::u16string& out) {
  for (const Plain& plain : kPlainWords) {
    if (Part(word, 0, plain.word.size()) == plain.word &&
        !HasLetter(Part(word, plain.word.size()))) {
      Put(out, plain.said);
      word = Part(word, plain.word.size());
    }
  }
  for (std::size_t at = 0; at < word.size(); ++at) {
    const std::size_t close = word.find(u']', at + 1);
    if (word[at] == u'[' && close != std::u16string_view::npos) {
      const std::u16string_view key = Part(word, at + 1, close - at - 1);
      const bool single = key.size() == 1 && IsLetter(key[0]);
      if (single && close + 1 < word.size() && IsLetter(word[close + 1])) {
        Put(out, key);
        Put(out, u" for ");
      } else if (single) {
        Put(out, u"part ");
      }
      Put(out, key);
      at = close;
    } else if (word[at] == u')' && at > 0) {
      if (!last_word && !(at + 1 < word.size() && IsSign(word[at + 1]))) Put(out, u",");
    } else {
      Put(out, Part(word, at, 1));
    }
  }
}

}  // namespace

void AppendSpokenWords(std::u16string_view shown, std::u16string& out) {
  const std::size_t start = out.size();
  std::u16string_view before;  // the word before, as shown
  std::u16string_view blank;   // the blank before this word
  for (std::size_t at = 0; at < shown.size();) {
    std::size_t end = at;
    while (end < shown.size() && !IsBlank(shown[end])) ++end;
    std::u16string_view word = Part(shown, at, end - at);
    const std::u16string_view after = Part(shown, end + 1);
    const bool last_word = end >= shown.size();
    at = end + 1;
    if (word == u"(c)" && before == u"Copyright") continue;  // the sign would say the word again
    before = word;
    // An aside in parentheses is set off by pauses: "Title (Press, 1993)."
    // -> "Title, Press, 1993."
    if (word.size() > 1 && word[0] == u'(' && word != u"(c)") {
      if (out.size() > start && !IsSign(out.back())) Put(out, u",");
      word = Part(word, 1);
    }
    if (out.size() > start) Put(out, blank);
    blank = Part(shown, end, 1);
    if (word == u"(c)") {
      Put(out, u"\u00a9");
    } else if (!PutTitle(word, out) && !PutInitials(word, out)) {
      PutWord(word, last_word, out);
    }
    // An exclamation the sentence runs on after is a pause.
    if (out.size() > start && out.back() == u'!' && !after.empty() && after[0] >= u'a' &&
        after[0] <= u'z')
      out.back() = u',';
  }
}

// The blocks' texts in order: each is its pieces' text one after another,
// its list marker (when it has one) the first `marker` units.
class BlockTexts {
 public:
  explicit BlockTexts(const PageReflow& reflow) : reflow_(reflow) {}

  std::u16string_view Next(std::size_t& marker) {
    const ReflowBlock& block = reflow_.blocks[block_++];
    const std::size_t start = at_;
    marker = 0;
    for (int i = 0; i < block.piece_count; ++i) {
      at_ += reflow_.pieces[piece_++].length;
      if (i + 1 == block.marker_pieces) marker = at_ - start;
    }
    return Part(reflow_.text, start, at_ - start);
  }

 private:
  const PageReflow& reflow_;
  std::size_t block_ = 0, piece_ = 0, at_ = 0;
};

// Whether `text` is `heading`'s words from `at` on, up to a blank or its end.
bool IsHeadingPart(std::u16string_view text, std::string_view heading, std::size_t at) {
  if (at + text.size() > heading.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != static_cast<unsigned char>(heading[at + i])) return false;
  }
  return at + text.size() == heading.size() || heading[at + text.size()] == ' ';
}

void SpeakBlocks(const PageReflow& reflow, std::string_view heading, SpokenBlocks& out) {
  out.Clear();
  while (!heading.empty() && heading.front() == ' ') heading.remove_prefix(1);
  while (!heading.empty() && heading.back() == ' ') heading.remove_suffix(1);
  // The first blocks whose texts, joined by blanks, are the whole heading.
  std::size_t silent = 0, marker = 0;
  BlockTexts texts(reflow);
  for (std::size_t b = 0, at = 0; b < reflow.blocks.size() && at < heading.size(); ++b) {
    const std::u16string_view text = texts.Next(marker);
    if (marker || !IsHeadingPart(text, heading, at)) break;
    at += text.size() + 1;
    if (at >= heading.size()) silent = b + 1;
  }
  BlockTexts again(reflow);
  for (std::size_t b = 0; b < reflow.blocks.size(); ++b) {
    const std::u16string_view text = again.Next(marker);
    const std::size_t before = out.text.size();
    if (b >= silent) {
      if (marker) {
        AppendSpokenWords(Part(text, 0, marker), out.text);
        Put(out.text, u" ");
      }
      AppendSpokenWords(Part(text, marker), out.text);
    }
    out.lengths.push_back(static_cast<std::uint16_t>(out.text.size() - before));
  }
}

}  // namespace adq
