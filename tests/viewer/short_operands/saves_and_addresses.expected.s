# Saves and addresses the rewrite narrows, and the ones it must keep.
	.code16
	.text
# BX is written only in its low half and SI as a whole: BX's save narrows, SI's stays. Every access
# through one of BX, SI, DI or BP narrows; LEA, other bases and indexed operands stay.
	.globl	low_half
	.type	low_half,@function
low_half:
	pushw	%bx
	pushl	%esi
	movl	%eax, %esi
	movb	(%si), %bl
	movw	%bx, %cx
	cmpl	%ebx, %ecx
	movb	name+2(%si), %bh
	movl	-1(%bx), %edx
	addb	4(%di), %dl
	movb	%dl, (%bp)
	leal	-1(%esi), %eax
	movb	(%eax), %al
	movb	1(%esi,%ecx), %al
	testw	%bx, %bx
	je	.LBB0_2
	popl	%esi
	popw	%bx
	jmp	other
.LBB0_2:
	popl	%esi
	popw	%bx
	retw
# A spill slot: the function uses ESP, so its saves stay; its addresses still narrow.
	.globl	spills
	.type	spills,@function
spills:
	pushl	%edi
	subl	$4, %esp
	movl	%eax, (%esp)
	movb	(%di), %al
	addl	$4, %esp
	popl	%edi
	retw
# A constant through the stack lands in the whole of EBX; a string instruction with 32-bit
# addresses steps the whole of ESI and EDI, and its operands stay.
	.globl	whole_writes
	.type	whole_writes,@function
whole_writes:
	pushl	%ebx
	pushl	%esi
	pushl	%edi
	pushl	$-80
	popl	%ebx
	rep;movsb	(%esi), %es:(%edi)
	popl	%edi
	popl	%esi
	popl	%ebx
	retw
# Written by a one-operand instruction and by an exchange.
	.globl	one_operand
	.type	one_operand,@function
one_operand:
	pushl	%ebx
	pushl	%ebp
	incl	%ebx
	xchgl	%eax, %ebp
	popl	%ebp
	popl	%ebx
	retw
# Never returns: no caller to keep registers for, so its entry saves go.
	.globl	no_way_out
	.type	no_way_out,@function
no_way_out:
.LBB4_1:
	movl	%eax, %esi
	callw	*table(%bx)
	testb	%al, %al
	jne	.LBB4_1
	int	$32
# A conditional jump to another function is a way out (a tail call): the saves stay.
	.globl	tail_jump_out
	.type	tail_jump_out,@function
tail_jump_out:
	pushl	%esi
.LBB5_1:
	movl	%eax, %esi
	testb	%al, %al
	jne	other
	jmp	.LBB5_1
