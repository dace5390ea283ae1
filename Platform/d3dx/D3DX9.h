// Everything of our D3DX layer in one include, as engine code expects to reach it.
#pragma once

#include "Platform/d3dx/D3DX9Core.h"
#include "Platform/d3dx/D3DX9Math.h"
#include "Platform/d3dx/D3DX9Shader.h"
#include "Platform/d3dx/D3DX9Sprite.h"
#include "Platform/d3dx/D3DX9Tex.h"
