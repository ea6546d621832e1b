// The viewer's scene: the four device callbacks that make and release what the viewer
// draws with (the panel's shared resources, the overlay font and sprite, the effect
// "main.fx" and its handles, the room "cell.x", the platform model), and the render
// of one frame. UI thread only; the framework calls the callbacks around the life of
// each device, the frame step calls OnFrameRender.
#pragma once

#include <d3dx9.h>

// The effect's parameters; a name the effect does not declare leaves its handle null.
struct SceneParameters {
  D3DXHANDLE world, view, projection, diffuse, specular, texture, power;
};

extern ID3DXEffect* g_Effect;  // owned: from OnCreateDevice to OnDestroyDevice
extern SceneParameters g_SceneParameters;
extern ID3DXFont* g_Font;      // owned: the overlay's, from OnCreateDevice to OnDestroyDevice
extern ID3DXSprite* g_Sprite;  // owned: the overlay's, from OnResetDevice to OnLostDevice

// A failing OnCreateDevice or OnResetDevice releases what it made itself before it
// returns: the framework calls no partner for a creation that failed.
HRESULT OnCreateDevice(IDirect3DDevice9* device, const D3DSURFACE_DESC* backBufferDesc);
HRESULT OnResetDevice(IDirect3DDevice9* device, const D3DSURFACE_DESC* backBufferDesc);
void OnLostDevice();
void OnDestroyDevice();

// Room, platform model, overlay and panel, between BeginScene and EndScene.
void OnFrameRender(IDirect3DDevice9* device, float elapsedSeconds);

// The overlay (OverlayDrawing.cpp), drawn by OnFrameRender inside the scene.
void DrawOverlayText();
