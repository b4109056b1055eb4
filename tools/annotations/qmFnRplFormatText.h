// A note's formatted text split into words, each a formatting prefix ("<FONT ...>" tags) and a
// run of the plain text at its position in the plain text, so that a range of the plain text
// can be replaced while every run keeps its formatting. A "$" code after the plain text rides
// on the last word and is written after its text. Positions count characters (LmtText.h).
//
// Where the formatted text gives no word to splice into (no tag and no code: a plain note),
// the whole text is one word without a tag. After an unclosed "<FONT" the rest of the text is
// one word and the scan ends there. Tags before a "$" code stay prefixes of their runs; the
// code follows the last run. A tag that no run follows is not written back.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/mfc/CString.h"

class qmCvFnRplRichWord {
 public:
  std::u32string m_tag;   // the tags before the run, or for the "$" split the code itself
  int m_nOffset = 0;      // the run's first character in the plain text
  std::u32string m_text;  // the run
  std::u32string m_code;  // a "$" code after the run (only the last word, behind tags)
};

class qmFnRplFormatText {
 public:
  explicit qmFnRplFormatText(CString formatted);
  virtual ~qmFnRplFormatText();

  void Parse();
  // Replaces the plain-text characters [start, end) with the replacement, then rebuilds the
  // formatted text and parses it again.
  void ReplaceRange(int start, int end, const CString& replacement);
  CString GetFormattedText() const;

  int GetWordCount() const { return int(m_words.size()); }
  const qmCvFnRplRichWord* GetWord(int index) const;

 private:
  void ClearWords();
  void SplitAtDollar(size_t dollar);
  // Makes the words of a text of tags and runs; answers the tags that no run followed.
  std::u32string ScanTags(const std::u32string& text);
  void Rebuild();
  void DeleteRange(int word, int position, int count);
  void AddWord(std::u32string tag, std::u32string text);

  std::map<int, std::unique_ptr<qmCvFnRplRichWord>> m_words;
  std::u32string m_formatted;
  int m_nPlainOffset = 0;
};
