// What a listener is told of the page's blocks (page_reflow.h): the words the
// screen means, where the screen writes what a typewriter page would and a
// speech synthesizer reads the signs themselves aloud ("left bracket F10
// right bracket", "line The line ..."). Drawn from the blocks' own text by
// the rules below, so that there is no second wording to keep; the page
// still shows what the program drew.
//
//   "[Y]es"                  Y for Yes    a key prompt: the key, then its word
//   "[F10]", "[Enter]"       F10, Enter   a key's name, bracketed
//   "[A]"                    part A       a bracketed letter alone names a
//                                         lettered part of the page ("A."),
//                                         which speech would read as "a"
//   "to Abort"               to end       the console's word for ending
//   "_The_Book_Title_"       The Book Title   underlined, as a typewriter
//                                         marks a title for italics
//   "Copyright (c) 1993"     Copyright 1993   the sign after its own word
//   "(c) 1993"               © 1993       the sign
//   "me! or"                 me, or       an exclamation the sentence runs
//                                         on after is a pause
//
// A block that repeats the page's heading (the title, on the screens that
// show it) says nothing: the heading has said it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/browser/page_reflow.h"

namespace adq {

struct SpokenBlocks {
  std::u16string text;                 // each block's words, one after another
  std::vector<std::uint16_t> lengths;  // UTF-16 units per block; 0: it says nothing

  void Clear() {
    text.clear();
    lengths.clear();
  }
};

// Appends the words of one block's text, as the page joins it, to `out`.
void AppendSpokenWords(std::u16string_view shown, std::u16string& out);

// Fills `out` (its storage reused) with the words of each of `reflow`'s
// blocks; those at the top whose words together are `heading`'s (plain
// text, in code page 437 as the screen has it) say nothing.
void SpeakBlocks(const PageReflow& reflow, std::string_view heading, SpokenBlocks& out);

}  // namespace adq
