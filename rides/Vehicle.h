#pragma once
// The cars of one vehicle kind: their models, their spacing along the track, where a rider's eye
// sits, and the physical constants the train simulation reads. The ride view makes one per
// selected ride through CVehicle::CreateVehicle and hands it to the ride.
#include <cstdint>
#include <memory>

#include "platform/gfx/D3DX8Math.h"

class CD3DEnvironment;
class CMeshObject;
class CMovakDoc;
class CRide;
class CRideRecord;

// What sets one vehicle class apart: its eye offset (world units, car space: x lateral, y up,
// z forward), its car spacing (feet) and its mass.
struct VehicleClassInfo {
    const char* className;
    int kind;  // the vehicle kind of the first game's numbering
    D3DXVECTOR3 eyeOffset;
    float spacing;
    unsigned mass;
};
// The three supported classes; null for any other kind.
const VehicleClassInfo* FindVehicleClass(int kind);

class CVehicle {
public:
    static constexpr const char* kClassName = "CVehicle";

    // The prototype the view and the physics dialog read: Mass 500, Drag 0, no models, no ride.
    CVehicle();
    // The base values; Drag from the "VehicleDrag" setting of section "Physics" (default 0.01).
    // record is the ride's record (cars per train, colours), null without a ride.
    CVehicle(uint8_t vehicleType, CRide* ride, const CRideRecord* record, float spacing, unsigned mass,
             int reversed);
    CVehicle(const CVehicle&) = delete;
    CVehicle& operator=(const CVehicle&) = delete;
    // Releases the models.
    virtual ~CVehicle();

    // The run-time class name: also the settings section of the class's physics values and the
    // file prefix of its car models.
    virtual const char* GetClassName() const { return kClassName; }

    // The vehicle of a ride's vehicle type. With a document the type is mapped through its
    // ride-object table (types of 128 and above have no entry and give null); without one the
    // type is the kind itself. Kinds 3, 29 and 80 make their class; any other gives null.
    static std::unique_ptr<CVehicle> CreateVehicle(uint8_t vehicleType, CRide* ride = nullptr,
                                                   const CRideRecord* record = nullptr,
                                                   const CMovakDoc* doc = nullptr);
    // 1 when the type is below 128 and its mapped kind is 3, 29 or 80.
    static int IsSupportedKind(uint8_t vehicleType, const CMovakDoc* doc = nullptr);

    // (i - 1) x spacing + first-car offset, feet.
    virtual float GetCarOffset(int i) const;
    virtual float GetMass() const { return Mass; }
    // A constant acceleration added every step, ft/s^2.
    virtual float GetThrust() const { return 0.0f; }
    virtual int HasSecondPart() const { return 0; }
    virtual float GetDrag(float speed) const { return speed * Drag; }
    virtual D3DXVECTOR3 GetEyeOffset() const { return m_eyeOffset; }
    virtual D3DXVECTOR3 GetPartOffset() const { return m_partOffset; }
    virtual D3DXVECTOR3 GetAuxOffset() const { return m_auxOffset; }
    // The model of car i into *model (may be null) and the distance to the next car behind, in
    // world units.
    virtual float GetCarMeshAndLength(int i, CMeshObject** model) const;
    virtual void GetSecondMesh(CMeshObject** model) const;
    virtual CMeshObject* GetCarMesh(int i) const;
    // Loads the models that car index i needs and that are not loaded yet.
    virtual void LoadMeshes(int i, CD3DEnvironment* environment);
    virtual void ReleaseMeshes();
    // Draws one car with the ride's vehicle colours, unless its bounding sphere is out of view.
    virtual void RenderCar(CD3DEnvironment* environment, CMeshObject* model, const D3DXMATRIX& world,
                           int carIndex, int trainIndex);

    uint8_t m_vehicleType = 0;
    CRide* m_pRide = nullptr;
    const CRideRecord* m_pRecord = nullptr;
    float Mass = 500.0f;
    int BBOn = 1;
    float StaticFriction = 0.1f;
    float DynamicFriction = 0.0f;
    float Gravity = 32.147f;
    float LiftSpeed = 6.0f;
    float Drag = 0.0f;
    float m_firstCarOffset = 0.0f;  // feet
    float m_carSpacing = 0.0f;      // feet
    D3DXVECTOR3 m_eyeOffset{0.0f, 8.0f, 0.0f};
    D3DXVECTOR3 m_auxOffset{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_partOffset{0.0f, 0.0f, 0.0f};
    int m_reversed = 0;  // the cars face backwards
    std::unique_ptr<CMeshObject> m_pFrontMesh;
    std::unique_ptr<CMeshObject> m_pCarMesh;
    std::unique_ptr<CMeshObject> m_pBackMesh;
    std::unique_ptr<CMeshObject> m_pSecondMesh;
    float m_unused = 0.0f;
    float m_wheelAngle = 0.0f;  // in half turns: the model draw gets it times pi
    int m_carsPerTrain = 0;

protected:
    // The class constructors' second half: the class's eye offset, Drag 0.01, then the class's
    // stored values, each read with the current value as its default.
    void ReadClassSettings(const char* section, const D3DXVECTOR3& eyeOffset);

private:
    std::unique_ptr<CMeshObject> LoadModel(const char* suffix, CD3DEnvironment* environment) const;
};

class CVInverted : public CVehicle {
public:
    static constexpr const char* kClassName = "CVInverted";
    CVInverted(uint8_t vehicleType, CRide* ride, const CRideRecord* record, float spacing, unsigned mass,
               int reversed);
    const char* GetClassName() const override { return kClassName; }
};

class CVInvertedCoaster : public CVehicle {
public:
    static constexpr const char* kClassName = "CVInvertedCoaster";
    CVInvertedCoaster(uint8_t vehicleType, CRide* ride, const CRideRecord* record, float spacing,
                      unsigned mass, int reversed);
    const char* GetClassName() const override { return kClassName; }
};

class CVMineTrain : public CVehicle {
public:
    static constexpr const char* kClassName = "CVMineTrain";
    CVMineTrain(uint8_t vehicleType, CRide* ride, const CRideRecord* record, float spacing, unsigned mass,
                int reversed);
    const char* GetClassName() const override { return kClassName; }
};
