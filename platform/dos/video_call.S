// int 10h for the wrappers in bios.h that are not on the painting path: the video services may
// change SI, DI and BP, which the C++ code keeps values in, so they are kept here once rather than
// at every call. AX comes back as the BIOS leaves it; BX, CX and DX the BIOS keeps.
    .code16
    .section .text.bios_video_call, "ax"
    .globl bios_video_call
bios_video_call:
    pushw %si
    pushw %di
    pushw %bp
    int $0x10
    popw %bp
    popw %di
    popw %si
    retw
