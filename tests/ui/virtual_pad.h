// The game controller the joystick tests attach through SDL's virtual joysticks: four axes,
// twelve buttons and a hat, under the given name.
#pragma once
#include <SDL.h>

inline SDL_VirtualJoystickDesc PadNamed(const char* pszName) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = 4;
    desc.nbuttons = 12;
    desc.nhats = 1;
    desc.name = pszName;
    return desc;
}
