/*
 * Stores a verbatim piece of DTD text as the rule's data.
 */
#include "dtd/DTDText.h"

void DTDText::Constructor(const Tessel& data) { Data = data; }
