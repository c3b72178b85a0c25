#include "logbook/memo.h"

#include <QMimeData>

namespace ltkw {

bool Memo::canInsertFromMimeData(const QMimeData *source) const {
    return source != nullptr && QPlainTextEdit::canInsertFromMimeData(source);
}

void Memo::insertFromMimeData(const QMimeData *source) {
    if (canInsertFromMimeData(source))
        QPlainTextEdit::insertFromMimeData(source);
}

} // namespace ltkw
