#pragma once
// Finding text in the memo's document without regard to case, and without regard to accents
// unless the text looked for has some: "ideeen" finds "ideeën" and "ideeen", "één" finds only
// "één". Pupils often leave accents out or put them in the wrong place, so a teacher looking for
// a word finds every spelling of it; one who types the accents means them. Each character is
// folded to one character, so a match in the folded text is the same stretch of the document.
// A match lies within one paragraph: the text looked for holds no line break.

#include <QString>
#include <QTextBlock>

#include <vector>

class QTextDocument;

namespace ltkw {

class TextFinder {
  public:
    // Sets what to look for; an empty text finds nothing.
    void setNeedle(const QString &needle);
    [[nodiscard]] bool empty() const { return folded_.isEmpty(); }
    [[nodiscard]] int length() const { return static_cast<int>(folded_.size()); }

    // The first match in `block` that starts at or after `from`, as a position in the block's
    // text, or -1.
    [[nodiscard]] int indexIn(const QTextBlock &block, int from);
    // The last match in `block` that starts at or before `from`, or -1.
    [[nodiscard]] int lastIndexIn(const QTextBlock &block, int from);
    // Every match in `block` that does not overlap the one before, as document positions.
    void allIn(const QTextBlock &block, std::vector<int> &positions);

  private:
    // The block's text, folded, in a buffer kept from block to block.
    const QString &fold(const QTextBlock &block);

    QString folded_;
    const char16_t *table_ = nullptr;
    QString text_;
};

} // namespace ltkw
