/*
 * A horizontal QSlider; the rest of its behaviour comes from RangeControl.
 */
#include "platform/gui/Slider.h"

#include <QSlider>

Slider::Slider() : RangeControl(new QSlider(Qt::Horizontal)) {}
