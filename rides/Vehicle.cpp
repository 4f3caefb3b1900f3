/*
 * Creates the vehicle of a ride, manages its car models and draws single cars. CreateVehicle maps
 * a vehicle type to a kind, takes that kind's spacing and mass from the class table and makes the
 * matching subclass, whose constructor then reads its settings section over the base values.
 * GetCarMesh gives the models that LoadMeshes has loaded, and RenderCar draws the model it is
 * handed. The vehicle owns its models, so the raw pointers it gives out end with ReleaseMeshes or
 * the destructor.
 */
#include "rides/Vehicle.h"

#include <numbers>
#include <string>

#include "app/core/MovakApp.h"
#include "park/MovakDoc.h"
#include "park/RideRecord.h"
#include "render/D3DEnvironment.h"
#include "render/MeshObject.h"

namespace {

// The kind a vehicle type stands for; -1 when it has none.
int KindOf(uint8_t vehicleType, const CMovakDoc* doc)
{
    if (!doc)
        return vehicleType;
    if (vehicleType >= 128)
        return -1;
    return doc->m_rideObjectMap[vehicleType];
}

// The Direct3D material of a table index; a plain white one for an index outside the table, which
// only a damaged colour byte gives.
D3DMATERIAL8 TableMaterialOrWhite(const CD3DEnvironment* environment, int programRow)
{
    const int index = environment ? environment->MaterialRow(programRow) : -1;
    if (environment && index >= 0 && index < static_cast<int>(environment->m_materials.size()))
        return environment->m_materials[static_cast<size_t>(index)].material;
    D3DMATERIAL8 white{};
    white.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    white.Ambient = white.Diffuse;
    return white;
}

}  // namespace

CVehicle::CVehicle() = default;

// The spacing goes into both the first-car offset and the car spacing, so GetCarOffset(i) comes to
// i x spacing: with 4 feet, cars 0, 1 and 2 lie at 0, 4 and 8.
CVehicle::CVehicle(uint8_t vehicleType, CRide* ride, const CRideRecord* record, float spacing, unsigned mass,
                   int reversed)
    : m_vehicleType(vehicleType),
      m_pRide(ride),
      m_pRecord(record),
      Mass(static_cast<float>(mass)),
      m_firstCarOffset(spacing),
      m_carSpacing(spacing),
      m_reversed(reversed)
{
    // A plain CVehicle keeps this value; the three subclasses replace it in ReadClassSettings,
    // which runs after this constructor.
    Drag = theApp.GetProfileFloat("VehicleDrag", 0.01f, "Physics");
    m_carsPerTrain = record ? static_cast<int>(record->GetCarsPerTrain()) : 0;
}

CVehicle::~CVehicle()
{
    // A virtual call in a destructor reaches this class's version, not an override, so a subclass
    // that overrides ReleaseMeshes must also release its models in its own destructor.
    ReleaseMeshes();
}

void CVehicle::ReadClassSettings(const char* section, const D3DXVECTOR3& eyeOffset)
{
    m_eyeOffset = eyeOffset;
    // Set again before the read, so that a section without "Drag" gives 0.01 and not the
    // "VehicleDrag" value the base constructor stored.
    Drag = 0.01f;
    Drag = theApp.GetProfileFloat("Drag", Drag, section);
    Mass = theApp.GetProfileFloat("Mass", Mass, section);
    Gravity = theApp.GetProfileFloat("Gravity", Gravity, section);
    StaticFriction = theApp.GetProfileFloat("StaticFriction", StaticFriction, section);
    DynamicFriction = theApp.GetProfileFloat("DynamicFriction", DynamicFriction, section);
    LiftSpeed = theApp.GetProfileFloat("LiftSpeed", LiftSpeed, section);
    // GetProfileInt takes the section first and the key second, while GetProfileFloat starts with
    // the key and ends with the section.
    BBOn = theApp.GetProfileInt(section, "BBOn", 1);
}

CVInverted::CVInverted(uint8_t vehicleType, CRide* ride, const CRideRecord* record, float spacing,
                       unsigned mass, int reversed)
    : CVehicle(vehicleType, ride, record, spacing, mass, reversed)
{
    // The class table must keep its row for kind 3, because the result is dereferenced at once;
    // the two constructors below rely on the rows for 80 and 29 in the same way.
    ReadClassSettings(kClassName, FindVehicleClass(3)->eyeOffset);
}

CVInvertedCoaster::CVInvertedCoaster(uint8_t vehicleType, CRide* ride, const CRideRecord* record,
                                     float spacing, unsigned mass, int reversed)
    : CVehicle(vehicleType, ride, record, spacing, mass, reversed)
{
    ReadClassSettings(kClassName, FindVehicleClass(80)->eyeOffset);
}

CVMineTrain::CVMineTrain(uint8_t vehicleType, CRide* ride, const CRideRecord* record, float spacing,
                         unsigned mass, int reversed)
    : CVehicle(vehicleType, ride, record, spacing, mass, reversed)
{
    ReadClassSettings(kClassName, FindVehicleClass(29)->eyeOffset);
}

std::unique_ptr<CVehicle> CVehicle::CreateVehicle(uint8_t vehicleType, CRide* ride, const CRideRecord* record,
                                                  const CMovakDoc* doc)
{
    const int kind = KindOf(vehicleType, doc);
    const VehicleClassInfo* info = FindVehicleClass(kind);
    if (!info)
        return nullptr;
    // Has to stay in step with the class table: a kind with a row but no case here gives null,
    // although IsSupportedKind answers 1 for it.
    switch (kind) {
    case 3:
        return std::make_unique<CVInverted>(vehicleType, ride, record, info->spacing, info->mass, 0);
    case 29:
        return std::make_unique<CVMineTrain>(vehicleType, ride, record, info->spacing, info->mass, 0);
    case 80:
        return std::make_unique<CVInvertedCoaster>(vehicleType, ride, record, info->spacing, info->mass, 0);
    default:
        return nullptr;
    }
}

int CVehicle::IsSupportedKind(uint8_t vehicleType, const CMovakDoc* doc)
{
    if (vehicleType >= 128)
        return 0;
    return FindVehicleClass(KindOf(vehicleType, doc)) ? 1 : 0;
}

float CVehicle::GetCarOffset(int i) const
{
    return static_cast<float>(i - 1) * m_carSpacing + m_firstCarOffset;
}

CMeshObject* CVehicle::GetCarMesh(int i) const
{
    if (i == 0 && m_pFrontMesh)
        return m_pFrontMesh.get();
    if (i == m_carsPerTrain - 1 && m_pBackMesh)
        return m_pBackMesh.get();
    return m_pCarMesh.get();
}

float CVehicle::GetCarMeshAndLength(int i, CMeshObject** model) const
{
    if (model)
        *model = GetCarMesh(i);
    // 1.6 scales a whole spacing and 0.8 half of one: car 0 gets half the first-car offset, car 1
    // the mean of offset and spacing, later cars a whole spacing. With both at 4 feet this gives
    // 3.2, 6.4 and 6.4.
    if (i == 0)
        return m_firstCarOffset * 0.8f;
    if (i == 1)
        return (m_carSpacing + m_firstCarOffset) * 0.8f;
    return m_carSpacing * 1.6f;
}

void CVehicle::GetSecondMesh(CMeshObject** model) const
{
    if (model)
        *model = HasSecondPart() ? m_pSecondMesh.get() : nullptr;
}

std::unique_ptr<CMeshObject> CVehicle::LoadModel(const char* suffix, CD3DEnvironment* environment) const
{
    auto model = std::make_unique<CMeshObject>("CD3DFile_Mesh");
    const std::string name = std::string(GetClassName()) + suffix;
    // The null result leaves the caller's member empty, so the next LoadMeshes call that needs
    // this model tries the file again.
    if (FAILED(model->Create(environment, name.c_str()))) {
        model->DestroyWithRoles();
        return nullptr;
    }
    // Without a device (a run with no window) the model still gives the cars their bounding
    // sphere and counts as loaded; it is drawn once a device copy exists.
    if (environment && environment->m_device)
        model->RestoreDeviceObjects(environment->m_device);
    return model;
}

void CVehicle::LoadMeshes(int i, CD3DEnvironment* environment)
{
    // A train of three loads "-f.x" for car 0, "-c.x" for car 1 and "-b.x" for car 2. When an end
    // model fails to load, control falls through to the shared one, which GetCarMesh then gives
    // for that end. A train of one uses the shared model.
    const bool several = m_carsPerTrain > 1;
    if (several && i == 0 && !m_pFrontMesh) {
        m_pFrontMesh = LoadModel("-f.x", environment);
        if (m_pFrontMesh)
            return;
    }
    if (several && i == m_carsPerTrain - 1 && !m_pBackMesh) {
        m_pBackMesh = LoadModel("-b.x", environment);
        if (m_pBackMesh)
            return;
    }
    if (!m_pCarMesh)
        m_pCarMesh = LoadModel("-c.x", environment);
    if (HasSecondPart() && !m_pSecondMesh)
        m_pSecondMesh = LoadModel("-2.x", environment);
}

void CVehicle::ReleaseMeshes()
{
    for (std::unique_ptr<CMeshObject>* model : {&m_pFrontMesh, &m_pCarMesh, &m_pBackMesh, &m_pSecondMesh}) {
        if (*model) {
            (*model)->DestroyWithRoles();
            model->reset();
        }
    }
}

void CVehicle::RenderCar(CD3DEnvironment* environment, CMeshObject* model, const D3DXMATRIX& world, int carIndex,
                         int trainIndex)
{
    if (!environment || !model || !environment->m_device)
        return;
    int index = 0;
    int body = 0, trim = 0;
    if (m_pRecord) {
        uint8_t scheme = 0;
        m_pRecord->GetColourSchemeType(&scheme);
        // Colours are stored in pairs, body then trim. With a colour per car (2), car 3 reads
        // entries 6 and 7; with one per train (1), train 1 reads 2 and 3; otherwise entries 0 and
        // 1 serve the whole ride.
        switch (scheme & 3) {
        case 1: index = trainIndex; break;
        case 2: index = carIndex; break;
        default: index = 0; break;
        }
        const int base = m_pRecord->GetColourBase();
        body = static_cast<int>(m_pRecord->GetVehicleColour(2 * index)) + base;
        trim = static_cast<int>(m_pRecord->GetVehicleColour(2 * index + 1)) + base;
    }

    // The sphere test reads world x view; the environment's own product is put back afterwards.
    const D3DXMATRIX saved = environment->m_worldView;
    D3DXMatrixMultiply(&environment->m_worldView, &world, &environment->m_view);
    const int visible = environment->IsSphereVisible(model->m_sphereCentre, model->m_sphereRadius);
    // Put back before the early return, so a car out of view leaves the environment as it was too.
    environment->m_worldView = saved;
    if (!visible)
        return;

    environment->m_device->SetTransform(D3DTS_WORLD, &world);
    model->RenderWithMaterials(environment, m_wheelAngle * std::numbers::pi_v<float>,
                               TableMaterialOrWhite(environment, body), TableMaterialOrWhite(environment, trim),
                               nullptr, world);
}
