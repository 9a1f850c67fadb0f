# A frame pointer: offsets from EBP are not followed.
	.code16
	.text
	.globl	framed
	.type	framed,@function
framed:
	pushl	%ebp
	movl	%esp, %ebp
	movl	8(%ebp), %eax
	popl	%ebp
	retl
