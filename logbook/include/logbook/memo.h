#pragma once

#include <QPlainTextEdit>

class QMimeData;

namespace ltkw {

// The memo: a plain text editor that pastes only what there is to paste. With nothing on the
// clipboard or in the selection (no program owns them), Qt hands the editor no data at all for
// a paste by key, by middle click or from the context menu, and the editor would read it all
// the same.
class Memo : public QPlainTextEdit {
    Q_OBJECT
  public:
    using QPlainTextEdit::QPlainTextEdit;

  protected:
    [[nodiscard]] bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
};

} // namespace ltkw
