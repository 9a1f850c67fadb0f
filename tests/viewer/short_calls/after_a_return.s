# Past a return, the code runs with the whole frame again: its first slot is its own, the one
# above it is the return address.
	.code16
	.text
	.globl	tail
	.type	tail,@function
tail:
	pushl	%ebx
	testl	%eax, %eax
	je	.LBB0_2
	popl	%ebx
	retl
.LBB0_2:
	movl	(%esp), %eax
	movl	4(%esp), %eax
	popl	%ebx
	retl
