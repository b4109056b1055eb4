/*
 * Fills a caller's parameter record with the default settings; a null record is answered with
 * null.
 */
#include "thickness/kernel/qmtklParameters.h"

qmtklParameters* qmtklInitParameters(qmtklParameters* record)
{
    if (!record)
        return nullptr;
    record->tolerance = 0.01;
    record->acceptanceAngle = 75.0;
    record->clearanceDiameter = 2.0;
    record->recordDetails = 0;
    record->secondTolerance = 0.01;
    return record;
}
