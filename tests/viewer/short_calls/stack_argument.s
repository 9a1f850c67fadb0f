# A fourth argument, passed on the stack above the return address.
	.code16
	.text
	.globl	four
	.type	four,@function
four:
	pushl	%esi
	movl	8(%esp), %esi
	addl	%esi, %eax
	popl	%esi
	retl
