#pragma once

#include <QMainWindow>

class QAction;

namespace korva {

// The launcher's one window. It stays hidden: its menu, About box and greeting are
// there for whoever shows it.
class SarvikWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit SarvikWindow(QWidget* parent = nullptr);

    QAction* ExitAction() const { return exit_; }
    QAction* AboutAction() const { return about_; }

    // The modal About box.
    void ShowAbout();

signals:
    // File, Exit: the launcher ends.
    void exitChosen();

private:
    QAction* exit_ = nullptr;
    QAction* about_ = nullptr;
};

} // namespace korva
