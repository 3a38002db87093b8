/*
 * Turns interaction flags into a wash colour, scaling the content's own alpha: half-transparent
 * content under hover gets 0.5 × 0.08 = 0.04.
 */
#include "theme/state_layer.h"

double stateLayerOpacity(const InteractionState& state)
{
    if (state.pressed || state.focused)
        return 0.10;
    if (state.hovered)
        return 0.08;
    return 0.0;
}

QColor stateLayerColor(const QColor& content, const InteractionState& state)
{
    QColor color = content;
    color.setAlphaF(static_cast<float>(content.alphaF() * stateLayerOpacity(state)));
    return color;
}
