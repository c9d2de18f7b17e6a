/*
 * Defines the one process-wide settings object, starting from its struct's defaults.
 */
#include "MapSettings.h"

TDrawingSettings DrawingSettings;
