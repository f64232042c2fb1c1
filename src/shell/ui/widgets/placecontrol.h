#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

namespace korva {

// A pane control, named "c<id>" after its control id: panes and tests find their
// controls by that name.
template <typename T>
T* NameControl(QWidget* parent, int id)
{
    T* w = new T(parent);
    w->setObjectName(QStringLiteral("c%1").arg(id));
    return w;
}

// A named pane control placed at `geometry` (parent coordinates), showing `text` as
// its text or, for a group box, its title.
template <typename T>
T* PlaceControl(QWidget* parent, int id, const QRect& geometry, const QString& text = QString())
{
    T* w = NameControl<T>(parent, id);
    w->setGeometry(geometry);
    if constexpr (requires { w->setText(text); }) {
        if (!text.isEmpty())
            w->setText(text);
    } else if constexpr (requires { w->setTitle(text); }) {
        if (!text.isEmpty())
            w->setTitle(text);
    }
    return w;
}

} // namespace korva
