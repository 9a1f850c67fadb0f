# Entry of the C++ test programs: a 32-bit stack pointer for the -m16 code, then the exit code that
# program_main returns goes to DOS through int 21h AH=4Ch.
        .code16
        .section .entry_stub, "ax"
        .globl entry
entry:
        movzwl  %sp, %esp
        calll   program_main
        movb    $0x4c, %ah
        int     $0x21
