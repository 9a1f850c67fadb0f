# Reads only its own frame: a saved register and a spill slot below it.
	.code16
	.text
	.globl	sums
	.type	sums,@function
sums:
	pushl	%esi
	subl	$8, %esp
	movl	%eax, 4(%esp)                   # 4-byte Spill
	movl	(%esp), %esi
	testl	%esi, %esi
	je	.LBB0_2
	calll	other
	addl	$8, %esp
	popl	%esi
	retl
.LBB0_2:
	movl	4(%esp), %eax                   # 4-byte Reload
	calll	*%edx
	addl	$8, %esp
	popl	%esi
	retl
