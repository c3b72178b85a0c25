#pragma once
// The save dialog: Qt's own file dialog, which asks before replacing a file about what a save
// would really replace (the file at the end of the user's own link, never through another
// user's), and says at once where a save may not write, so that another name can be chosen.

#include <QFileDialog>

namespace ltkw {

class SaveDialog : public QFileDialog {
    Q_OBJECT
  public:
    SaveDialog(QWidget *parent, const QString &caption, const QString &folder);

  public slots:
    void accept() override;
};

} // namespace ltkw
