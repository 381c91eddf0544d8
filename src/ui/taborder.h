#pragma once

class QWidget;

namespace zorv {

// Orders the Tab chain of a form as its boxes are laid out: depth first through the containers
// in the order they hold their controls, each container's push buttons after its boxes, so that
// Tab runs through every box of a page before it reaches Save or Close.
void followBoxesInTabOrder(QWidget* root);
// Orders the chain the first time the form is shown, unless the form keeps its own order.
void orderTabsOnFirstShow(QWidget* root);
// For a form that sets its own Tab order.
void keepOwnTabOrder(QWidget* root);

} // namespace zorv
