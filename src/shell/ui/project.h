#pragma once

#include <functional>

#include <QString>

#include "shell/ui/panewindow.h"

class QLabel;
class QLineEdit;

namespace korva {

class CLedParameterSet;

// The project information pane: the screen parameters of the project, read-only.
class CProject : public PaneWindow {
    Q_OBJECT
public:
    explicit CProject(QWidget* parent = nullptr);

    LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The play-file text the view keeps beside its screen parameters.
    std::function<QString()> PlayFile;

    // The edit of a dialog id (1037, 1048, 1084, 1164, 1165, 1166), or null.
    QLineEdit* Edit(int id) const;
    QLabel* Label(int id) const;

private:
    void OnInitDialog();
    void Show(const CLedParameterSet& parameters);
};

} // namespace korva
