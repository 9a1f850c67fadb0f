// int 10h for the wrappers in bios.h that are not on the painting path: the video services may
// change SI, DI and BP, which the C++ code keeps values in, so they are kept here once rather than
// at every call. AX comes back as the BIOS leaves it; BX, CX and DX the BIOS keeps.
    .code16
// The same for a service that takes page 0 in BH: BX is cleared for the call and kept for the
// caller, so that the caller's own BX need not be saved.
    .section .text.bios_video_call_page_0, "ax"
    .globl bios_video_call_page_0
bios_video_call_page_0:
    pushw %bx
    xorw %bx, %bx
    callw bios_video_call
    popw %bx
    retw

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
