// Each car model drawn lit on the headless GL device: the body and trim subsets show the colours
// they are given, the rest of the picture keeps the clear colour. With QV_PICTURE_DIR set, the
// pictures are saved there as bitmaps to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/gfx/D3DXTex.h"
#include "render/MeshObject.h"
#include "tests/gfx/gl/HeadlessDevice.h"

namespace {

TEST(CarPicture, BodyAndTrimShowTheirColours) {
    QV_HEADLESS_DEVICE(device, 320, 240);
    D3DXMATRIX projection, view, world;
    D3DXMatrixPerspectiveFovLH(&projection, 0.8f, 320.0f / 240.0f, 1.0f, 200.0f);
    D3DXMatrixIdentity(&world);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->SetTransform(D3DTS_WORLD, &world);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    // Ambient light of 0x50 (80) keeps the faces turned away from the sun recognisable: by ambient
    // alone the body gets about 72 red against 8 green, which still passes the red test below.
    device->SetRenderState(D3DRS_AMBIENT, 0xFF505050u);
    D3DLIGHT8 sun{};
    sun.Type = D3DLIGHT_DIRECTIONAL;
    sun.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    sun.Direction = {-0.4f, -1.0f, 0.6f};
    device->SetLight(0, &sun);
    device->LightEnable(0, TRUE);

    D3DMATERIAL8 body{}, trim{};
    body.Diffuse = body.Ambient = {0.9f, 0.1f, 0.1f, 1.0f};
    trim.Diffuse = trim.Ambient = {0.1f, 0.8f, 0.1f, 1.0f};
    const char* dir = std::getenv("QV_PICTURE_DIR");

    for (const char* name : {"CVMineTrain-f.x", "CVMineTrain-c.x", "CVMineTrain-b.x", "CVInverted-f.x",
                             "CVInverted-c.x", "CVInverted-b.x", "CVInvertedCoaster-f.x", "CVInvertedCoaster-c.x",
                             "CVInvertedCoaster-b.x"}) {
        // A new object for each model: it is created from the file name first and given the device
        // after that, since drawing needs both.
        CMeshObject mesh;
        ASSERT_EQ(mesh.Create(nullptr, name), D3D_OK) << name;
        ASSERT_EQ(mesh.RestoreDeviceObjects(device.get()), D3D_OK) << name;
        // Looking at the car from ahead, to its right and above, at its centre.
        const D3DXVECTOR3 at = mesh.m_sphereCentre;
        // The distance follows the model's bounding sphere, so cars of any size fill a similar
        // part of the picture. The offsets (0.6, 0.45, 0.65) have a length of about 0.99, which
        // puts the eye about 2.2 radii from the centre, outside the sphere.
        const float d = mesh.m_sphereRadius * 2.2f;
        const D3DXVECTOR3 eye(at.x + d * 0.6f, at.y + d * 0.45f, at.z + d * 0.65f);
        const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        device->SetTransform(D3DTS_VIEW, &view);

        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF8090A0u, 1.0f, 0), D3D_OK);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        ASSERT_EQ(mesh.RenderWithMaterials(nullptr, 0.0f, body, trim, nullptr, world), D3D_OK) << name;
        device->EndScene();
        device.Read();

        int red = 0, green = 0, background = 0;
        for (UINT y = 0; y < device.height; ++y)
            for (UINT x = 0; x < device.width; ++x) {
                const gfxtest::Rgba p = device.Pixel(x, y);
                // A pixel counts when one channel is more than twice each of the others plus 20.
                // The margin keeps dark pixels out, and the clear colour (128,144,160) fits
                // neither test.
                if (p.r > 2 * p.g + 20 && p.r > 2 * p.b + 20) ++red;
                if (p.g > 2 * p.r + 20 && p.g > 2 * p.b + 20) ++green;
                if (gfxtest::Near(p, {0x80, 0x90, 0xA0, 0xFF})) ++background;
            }
        const int all = static_cast<int>(device.width * device.height);
        // Of the 76800 pixels, more than 1536 must be red, 384 green and 15360 background. The
        // limits are loose because the models differ in shape and trim.
        EXPECT_GT(red, all / 50) << name;
        EXPECT_GT(green, all / 200) << name;
        EXPECT_GT(background, all / 5) << name;
        EXPECT_TRUE(gfxtest::Near(device.Pixel(0, 0), {0x80, 0x90, 0xA0, 0xFF})) << name;

        if (dir) {
            IDirect3DSurface8* back = nullptr;
            device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
            const std::string file = std::string(dir) + "/" + name + ".bmp";
            EXPECT_EQ(D3DXSaveSurfaceToFile(file.c_str(), D3DXIFF_BMP, back, nullptr, nullptr), D3D_OK);
            // GetBackBuffer hands out a reference, which has to be given back for each model.
            SafeRelease(back);
        }
        mesh.DestroyWithRoles();
    }
}

}  // namespace
