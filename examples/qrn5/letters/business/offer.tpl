[template]
name=Offer
fields=recipient,date,items,total
body=Dear {recipient},\nwe are pleased to offer:\n{items}\nTotal: {total}
