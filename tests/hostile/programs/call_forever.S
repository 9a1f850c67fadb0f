# Calls itself for ever: the return addresses fill the segment from the top down and run over the
# program's own code and its PSP.
        .code16
        .section .entry_stub, "ax"
        .globl entry
entry:
        call    entry
