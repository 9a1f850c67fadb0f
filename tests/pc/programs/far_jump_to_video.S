# Jumps to A000:0000, the first address past the 640 KiB of conventional memory.
        .code16
        .section .entry_stub, "ax"
        .globl entry
entry:
        ljmp    $0xA000, $0x0000
