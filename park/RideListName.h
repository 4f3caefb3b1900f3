#pragma once
// The name under which the ride list shows a ride.
#include <string>

class CMovakDoc;
class CRideRecord;

// "NAME - TYPE" for a ride with a custom name (the park's user string of the ride's name index),
// otherwise "TYPE NUMBER" with the ride's number. A ride without a known type name has an empty one.
std::string RideListName(const CMovakDoc& doc, const CRideRecord& record);
