#pragma once

#include <QStringList>

class QWidget;

// The texts a window shows cut: every visible label, button, switch, list
// and number field below root whose text needs more room than it has.
// Each entry names the widget's kind and its whole text.
QStringList clippedTexts(QWidget* root);
