#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace korva {

// The About box: its caption, two lines of text and OK from the UI text table.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    QLabel* Description() const { return description_; }
    QLabel* Credit() const { return credit_; }
    QPushButton* OkButton() const { return ok_; }

private:
    QLabel* description_;
    QLabel* credit_;
    QPushButton* ok_;
};

} // namespace korva
