#pragma once

#include <QLineEdit>

#include "content/table/gridtypes.h"

namespace korva {

class CGridCtrl;

// The edit box laid over a cell while it is edited. It starts from the first key as
// the grid passes it, ends on Enter, Tab, Escape (which puts the old text back), the
// arrow and page keys (when started from the keyboard) or the loss of the focus, tells
// the grid the text and the ending key, and then goes away by itself.
class CInPlaceEdit : public QLineEdit, public GridEditWindow {
    Q_OBJECT
public:
    // rect in the grid's client pixels; style dt::Left, dt::Center or dt::Right.
    CInPlaceEdit(CGridCtrl* grid, const QRect& rect, unsigned style, int id, int row, int col, const QString& text,
                 EditStart start);
    ~CInPlaceEdit() override;

    int Row() const { return row_; }
    int Col() const { return col_; }
    int Id() const { return id_; }

    void EndEdit() override { Finish(0, Qt::NoModifier); }
    void SendChar(int ch) override;
    // The grid goes away first: nothing is told any more.
    void Detach() { grid_ = nullptr; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void Finish(int key, Qt::KeyboardModifiers modifiers);
    void Widen();

    CGridCtrl* grid_;
    int id_;
    int row_;
    int col_;
    QString initial_;
    bool exitOnArrows_;
    bool ending_ = false;
};

} // namespace korva
