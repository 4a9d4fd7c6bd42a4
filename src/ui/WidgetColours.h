#pragma once
// Colour roles the window's fields share: a selection that stays visible without focus, and a
// field drawn in the colour of its surroundings instead of the usual white.

#include <QPalette>

class QWidget;

// The inactive highlight becomes the active one.
void KeepSelectionVisibleWithoutFocus(QWidget& widget);
// The field's base colour becomes surroundings (the window's, or the button faces') in every
// state.
void UseSurroundingColour(QWidget& widget, QPalette::ColorRole surroundings);
