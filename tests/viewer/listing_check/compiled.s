# The compiled part of a program for the listing check, as clang -m16 writes it: 32-bit calls and
# returns, and EBX kept whole around a 32-bit write.
	.text
	.code16
	.section	.text.begin,"ax",@progbits
	.globl	begin
	.type	begin,@function
begin:
	pushl	%ebx
	movl	$1, %ebx
	calll	hand_step
	calll	finish
	popl	%ebx
	retl
	.section	.text.finish,"ax",@progbits
	.type	finish,@function
finish:
	movw	%bx, %ax
	retl
