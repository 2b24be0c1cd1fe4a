[template]
name=Invoice
fields=number,date,recipient,items,total,due
body=Invoice {number} of {date}\n{items}\nPlease pay {total} by {due}.
