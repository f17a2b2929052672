#pragma once

class QWidget;

// Help ▸ About Pendulo: the version, the licence and the credits, in a box that blocks nothing else.
namespace AboutDialog {

void open(QWidget *parent);

} // namespace AboutDialog
