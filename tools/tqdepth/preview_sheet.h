// The preview of one frame as a person reads it: labelled input and output panels in one colour map,
// an optional difference panel that makes a handful of changed pixels visible, and a legend with the
// colour bar in millimetres, the invalid colour and, with a difference panel, what its colours mean.
#pragma once

#include "image_io.h"
#include "preview.h"

#include <string>

namespace tqdepth {

struct PreviewPanels {
    const DepthImage* input = nullptr;  // null or empty when the input is not an image (a raw frame)
    DepthRange inputRange;              // the colour range of the input panel
    std::string inputLabel = "input";
    const DepthImage* output = nullptr;
    DepthRange outputRange;
    double millimetresPerValue = 1;  // for the colour bar's labels
    bool difference = false;         // add the difference panel (input and output of one size)
};

RgbImage previewSheet(const PreviewPanels& panels);

// "1500" or "1500.5": a millimetre figure as short as it can be said.
std::string millimetresText(double mm);

}  // namespace tqdepth
