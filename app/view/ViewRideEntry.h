#pragma once
// One selected ride of the ride view, from the ride set-up to the end of riding mode.
class CRide;
class CRideRecord;
class CVehicle;
class RideCircuit;

struct ViewRideEntry {
    CRideRecord* record = nullptr;   // owned by the document
    RideCircuit* circuit = nullptr;  // owned by the document
    CRide* ride = nullptr;           // owned by the view while riding
    int current = 0;                 // 1 for the one current entry
    float distance = 0.0f;           // written by the ride's train step, passed to its drawing
    CVehicle* vehicle = nullptr;     // owned by the view while riding
};
