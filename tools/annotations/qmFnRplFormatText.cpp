#include "tools/annotations/qmFnRplFormatText.h"

#include <algorithm>

#include "tools/annotations/LmtText.h"

namespace {

const std::u32string kTagOpen = std::u32string(U"<") + U"FONT";
const std::u32string kTagClose = U">";
const std::u32string kCode = U"$";

}  // namespace

qmFnRplFormatText::qmFnRplFormatText(CString formatted) : m_formatted(LmtChars(formatted)) {}

qmFnRplFormatText::~qmFnRplFormatText() { ClearWords(); }

void qmFnRplFormatText::ClearWords() {
  m_words.clear();
  m_nPlainOffset = 0;
}

const qmCvFnRplRichWord* qmFnRplFormatText::GetWord(int index) const {
  auto it = m_words.find(index);
  return it == m_words.end() ? nullptr : it->second.get();
}

CString qmFnRplFormatText::GetFormattedText() const { return LmtUtf8(m_formatted); }

void qmFnRplFormatText::AddWord(std::u32string tag, std::u32string text) {
  auto word = std::make_unique<qmCvFnRplRichWord>();
  word->m_tag = std::move(tag);
  word->m_nOffset = m_nPlainOffset;
  word->m_text = std::move(text);
  m_nPlainOffset += int(word->m_text.size());
  const int index = int(m_words.size());
  m_words[index] = std::move(word);
}

void qmFnRplFormatText::Parse() {
  ClearWords();
  const size_t dollar = m_formatted.find(kCode);
  if (dollar != std::u32string::npos && dollar > 0) {
    SplitAtDollar(dollar);
    return;
  }
  ScanTags(m_formatted);  // a tag that no run follows is not kept
  // A text without any tag is one plain word: the splice has a run to work on.
  if (m_words.empty() && m_formatted.find(kTagOpen) == std::u32string::npos && !m_formatted.empty())
    AddWord({}, m_formatted);
}

std::u32string qmFnRplFormatText::ScanTags(const std::u32string& part) {
  size_t scan = 0;
  std::u32string pending;
  for (;;) {
    const size_t p = part.find(kTagOpen, scan);
    if (p == std::u32string::npos) break;
    if (p > 0 && scan == 0 && m_words.empty() && pending.empty()) {
      AddWord({}, part.substr(0, p));
      scan = p;
      continue;
    }
    const size_t q = part.find(kTagClose, p);
    if (q == std::u32string::npos) {
      // An unclosed tag: the rest is one word, and nothing after it is scanned again.
      AddWord(std::move(pending), part.substr(p));
      pending.clear();
      break;
    }
    pending += part.substr(p, q - p + 1);
    scan = q + 1;
    const size_t next = part.find(kTagOpen, scan);
    std::u32string run = part.substr(scan, next == std::u32string::npos ? std::u32string::npos : next - scan);
    if (run.empty()) continue;
    scan += run.size();
    AddWord(std::move(pending), std::move(run));
    pending.clear();
  }
  return pending;
}

void qmFnRplFormatText::SplitAtDollar(size_t dollar) {
  const std::u32string head = m_formatted.substr(0, dollar);
  std::u32string code = m_formatted.substr(dollar);
  if (head.find(kTagOpen) == std::u32string::npos) {
    // Plain text before the code: one word whose tag is the code.
    AddWord(std::move(code), head);
    return;
  }
  // Tags before the code stay with their runs; the code (and tags no run follows) ride on the
  // last word, written after its text.
  std::u32string pending = ScanTags(head);
  if (m_words.empty()) {
    AddWord(std::move(pending), {});
    m_words.rbegin()->second->m_code = std::move(code);
    return;
  }
  m_words.rbegin()->second->m_code = pending + code;
}

void qmFnRplFormatText::Rebuild() {
  std::u32string out;
  for (const auto& [index, word] : m_words) {
    if (!word->m_tag.empty() && word->m_tag[0] == U'$') {
      out += word->m_text;
      out += word->m_tag;
    } else {
      out += word->m_tag;
      out += word->m_text;
    }
    out += word->m_code;
  }
  m_formatted = std::move(out);
}

void qmFnRplFormatText::DeleteRange(int word, int position, int count) {
  while (count > 0 && word < GetWordCount()) {
    std::u32string& text = m_words[word]->m_text;
    const int length = int(text.size());
    if (position < 0) position = 0;
    if (position >= length) {
      // Nothing of this word lies in the range; the rest of the count goes on in the next.
      if (position > length) return;
    }
    const int rest = length - position;
    if (rest >= count) {
      text.erase(size_t(position), size_t(count));
      return;
    }
    text.erase(size_t(position));
    count -= rest;
    ++word;
    position = 0;
  }
}

void qmFnRplFormatText::ReplaceRange(int start, int end, const CString& replacement) {
  if (m_words.empty()) return;
  if (start < 0) start = 0;
  int target = GetWordCount() - 1;
  for (int i = 0; i < GetWordCount(); ++i)
    if (m_words[i]->m_nOffset >= start) {
      target = m_words[i]->m_nOffset > start && i > 0 ? i - 1 : i;
      break;
    }
  qmCvFnRplRichWord& word = *m_words[target];
  const int position = start - word.m_nOffset;
  DeleteRange(target, position, end - start);
  const std::u32string inserted = LmtChars(replacement);
  if (position >= int(word.m_text.size()))
    word.m_text += inserted;
  else
    word.m_text.insert(size_t(std::max(position, 0)), inserted);
  Rebuild();
  Parse();
}
