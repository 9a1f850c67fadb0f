# Jumps to F000:FFF0, where a PC has its ROM and this PC has no memory.
        .code16
        .section .entry_stub, "ax"
        .globl entry
entry:
        ljmp    $0xF000, $0xFFF0
