from hamster.storage import db
from hamster.lib.fact import Fact
from hamster.lib import datetime as dt
storage = db.Storage()
fact = Fact.parse("Write offer@Acme,, first draft #sales")
fact.start_time = dt.datetime(2016, 3, 14, 8, 0)
fact.end_time = dt.datetime(2016, 3, 14, 9, 30)
storage.add_fact(fact)
fact = Fact.parse("Lunch")
fact.start_time = dt.datetime(2016, 3, 14, 12, 0)
storage.add_fact(fact)
