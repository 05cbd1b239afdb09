#pragma once

class QTableView;

namespace kel::ui {

// Sizes a data grid's columns for what they hold, again whenever its data is
// reloaded and when it is first shown: each column at least as wide as its
// caption and as its widest value (dates, amounts and numbers never cut);
// a long text (a name, a description) is held to a readable width and
// elided at the right, never wrapped. With fillWidth the columns share the
// grid's spare width, so that they fill it. Calling it again (after the grid
// got a new model) re-binds it to the grid's current model.
void ajustaColunas(QTableView* grid, bool fillWidth = false);

// A column whose values are read whole (a file's name, where the end tells
// one file from another): ajustaColunas gives it the width of its widest
// value among the rows it measures, without the readable width that holds
// other texts. The grid must have been given to ajustaColunas first.
void colunaInteira(QTableView* grid, int column);

// The width of a column's caption in the grid's header, margins included.
int larguraTitulo(const QTableView* grid, int column);

} // namespace kel::ui
