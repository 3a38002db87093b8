#pragma once

#include <QColor>

// The Material state layer: a wash of the content colour over a control's container
// that shows hover (8 %), keyboard focus and press (10 %).
struct InteractionState {
    bool hovered = false;
    bool focused = false;
    bool pressed = false;
};

// The layer's opacity for a state: press wins over focus, focus over hover; 0 at rest.
double stateLayerOpacity(const InteractionState& state);
// The content colour at that opacity (fully transparent at rest).
QColor stateLayerColor(const QColor& content, const InteractionState& state);
